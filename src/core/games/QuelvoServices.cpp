/*
 * Keeps the transport and the service as function statics, the transport first because the service
 * is constructed with it.
 */
#include "games/QuelvoServices.hpp"

namespace quelvo {

const GameService& QuelvoServices::game() {
    static HttpsTransport transport;
    static const GameService service(
        GameServiceConfiguration::fromInfo(InfoDictionary::installed()), transport);
    return service;
}

}  // namespace quelvo
