/*
 * Advertises one service through Avahi's client library, whose events run on a thread of its own.
 * The constructor sets everything up before that thread starts and so needs no lock; replaceTxt
 * comes later and has to take it. The destructor stops the thread before it frees anything.
 */
#include "peers/AvahiServicePublisher.hpp"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <stdexcept>

namespace quelvo::peers {
namespace {

// The caller frees the list. Empty txt gives null, which is Avahi's empty list.
AvahiStringList* listOf(const std::vector<std::string>& txt) {
    AvahiStringList* list = nullptr;
    // Prepending keeps the record's order once Avahi reverses it.
    for (auto entry = txt.rbegin(); entry != txt.rend(); ++entry)
        list = avahi_string_list_add_arbitrary(
            list, reinterpret_cast<const uint8_t*>(entry->data()), entry->size());
    return list;
}

void check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(std::string(what) + ": " + avahi_strerror(result));
}

}  // namespace

AvahiServicePublisher::AvahiServicePublisher(const std::string& name, const std::string& type,
                                             int port, const std::vector<std::string>& txt)
    : name_(name), type_(type), poll_(avahi_threaded_poll_new()) {
    int error = 0;
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), nullptr,
                               nullptr, &error);
    if (!client_) {
        avahi_threaded_poll_free(poll_);
        throw std::runtime_error(std::string("no Avahi client: ") + avahi_strerror(error));
    }
    group_ = avahi_entry_group_new(client_, nullptr, nullptr);
    AvahiStringList* list = listOf(txt);
    const int added = avahi_entry_group_add_service_strlst(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name.c_str(),
        type.c_str(), nullptr, nullptr, static_cast<uint16_t>(port), list);
    // Freed before the check, which may throw.
    avahi_string_list_free(list);
    check(added, "add service");
    check(avahi_entry_group_commit(group_), "commit");
    check(avahi_threaded_poll_start(poll_), "start");
}

AvahiServicePublisher::~AvahiServicePublisher() {
    // Stopping joins the event thread, so the client can go without a lock. The client frees its
    // entry group and still uses the poll, which therefore goes last.
    avahi_threaded_poll_stop(poll_);
    avahi_client_free(client_);
    avahi_threaded_poll_free(poll_);
}

void AvahiServicePublisher::replaceTxt(const std::vector<std::string>& txt) {
    avahi_threaded_poll_lock(poll_);
    AvahiStringList* list = listOf(txt);
    // An update finds the service by the interface, protocol, name and type it was added with, and
    // needs no further commit.
    const int updated = avahi_entry_group_update_service_txt_strlst(
        group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), name_.c_str(),
        type_.c_str(), nullptr, list);
    avahi_string_list_free(list);
    avahi_threaded_poll_unlock(poll_);
    // Checked after unlocking, so that a throw does not leave the event thread locked out.
    check(updated, "update TXT");
}

}  // namespace quelvo::peers
