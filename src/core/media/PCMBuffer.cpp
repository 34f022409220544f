/*
 * Converts between interleaved stereo floats and sample buffers by plain byte copies, with no
 * resampling or channel mixing. Both directions rest on one layout, two 32-bit floats per sample
 * frame: make stamps it through programFormat, and samples accepts a buffer only when
 * isProgramFormat finds that layout. A rejected buffer comes back as nullopt, while a bad array
 * given to make throws.
 */
#include "media/PCMBuffer.hpp"

#include <cstring>

#include "base/QuelvoError.hpp"
#include "media/QuelvoFormat.hpp"

namespace quelvo {

namespace {

constexpr std::size_t bytesPerProgramFrame = QuelvoFormat::channels * sizeof(float);

bool isProgramFormat(const AudioStreamFormat& format) {
    return format.encoding == AudioStreamFormat::Encoding::linearPCM &&
           format.sampleRate == double(QuelvoFormat::sampleRate) &&
           format.channelsPerFrame == QuelvoFormat::channels && format.bitsPerChannel == 32 &&
           format.isFloat && !format.isNonInterleaved;
}

}  // namespace

AudioStreamFormat PCMBuffer::programFormat() {
    AudioStreamFormat format;
    format.encoding = AudioStreamFormat::Encoding::linearPCM;
    format.sampleRate = double(QuelvoFormat::sampleRate);
    format.channelsPerFrame = QuelvoFormat::channels;
    format.bitsPerChannel = 32;
    format.bytesPerFrame = bytesPerProgramFrame;
    format.isFloat = true;
    format.isPacked = true;
    return format;
}

std::optional<std::vector<float>> PCMBuffer::samples(const AudioSampleBuffer& buffer) {
    if (!buffer.format || !isProgramFormat(*buffer.format) || !buffer.data) return std::nullopt;
    // The sign is checked before the cast, which would turn -1 into a huge frame count.
    if (buffer.sampleFrames < 0) return std::nullopt;
    // A short or partial block would make the copy read past what arrived.
    const auto frames = static_cast<std::size_t>(buffer.sampleFrames);
    // One tick of 1600 frames, for example, must arrive as exactly 1600 * 8 = 12800 bytes.
    if (buffer.data->size() != frames * bytesPerProgramFrame) return std::nullopt;
    std::vector<float> result(frames * QuelvoFormat::channels, 0.0f);
    // Zero declared frames with zero bytes give an empty vector rather than nullopt; the copy is
    // skipped because data() may then be null.
    if (!result.empty()) std::memcpy(result.data(), buffer.data->data(), buffer.data->size());
    return result;
}

AudioSampleBuffer PCMBuffer::make(std::span<const float> samples, MediaTime time) {
    if (samples.empty() || samples.size() % 2 != 0) {
        throw QuelvoError("Invalid stereo PCM buffer");
    }
    AudioSampleBuffer buffer;
    buffer.format = programFormat();
    buffer.sampleFrames = static_cast<std::int64_t>(samples.size() / 2);
    buffer.data.emplace(samples.size_bytes());
    std::memcpy(buffer.data->data(), samples.data(), samples.size_bytes());
    buffer.presentationTime = time;
    return buffer;
}

}  // namespace quelvo
