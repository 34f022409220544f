/*
 * Opens media through libavformat with a fixed list of demuxers and the file protocol alone, and
 * picks the first usable track of a kind.
 */
#include "replays/LocalMovie.hpp"

namespace quelvo {

namespace {

constexpr const char* movieFormats = "mov,mp4,m4a,3gp,3g2,mj2";
constexpr const char* mediaFormats = "mov,mp4,m4a,3gp,3g2,mj2,wav,mp3";

InputPtr openWith(const std::filesystem::path& file, const char* formats) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", formats, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // The "file:" prefix keeps a colon in the file's name from being read as a protocol.
    const int status =
        avformat_open_input(&opened, ("file:" + file.string()).c_str(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, which stays ours to free.
    av_dict_free(&options);
    InputPtr movie(opened);
    // A failed open leaves the pointer null, so the status must be tested before the streams are
    // read.
    if (status < 0 || avformat_find_stream_info(movie.get(), nullptr) < 0) return nullptr;
    return movie;
}

}  // namespace

InputPtr LocalMovie::open(const std::filesystem::path& file) {
    return openWith(file, movieFormats);
}

InputPtr LocalMovie::openMedia(const std::filesystem::path& file) {
    return openWith(file, mediaFormats);
}

AVStream* LocalMovie::firstVideoTrack(AVFormatContext& movie) {
    for (unsigned i = 0; i < movie.nb_streams; ++i) {
        AVStream* stream = movie.streams[i];
        // Cover art is listed as a video stream too, and only its disposition tells it apart.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
            return stream;
        }
    }
    return nullptr;
}

AVStream* LocalMovie::firstSoundTrack(AVFormatContext& movie) {
    for (unsigned i = 0; i < movie.nb_streams; ++i) {
        if (movie.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return movie.streams[i];
    }
    return nullptr;
}

}  // namespace quelvo
