/*
 * Encodes composed pictures to H.264 and 16-bit samples to AAC in an MP4 written at a partial
 * path, renamed onto the target only when close succeeds. open builds the State: container, both
 * encoders, resampler and audio FIFO. After that, frameToDraw hands out the video frame's planes
 * to draw into, writeFrame encodes them, and writeAudio resamples, buffers and encodes whole AAC
 * frames. close flushes the FIFO rest and both encoders, writes the trailer and renames. Any
 * failure goes through fail, which keeps the first error and abandons, deleting the partial file.
 */
#include "export/Mp4Writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "export/ReplacingFile.h"
#include "platform/CFormat.h"
#include "platform/FileCopy.h"

namespace dl {

namespace {

// Text for a negative AVERROR code, used in the FileError reasons.
std::string avErrorText(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, text, sizeof text);
    return text;
}

// An encoder with its stream in the container.
struct EncodedStream {
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    // Timestamp of the next frame in the codec's time base: frames for video (1/fps), samples for
    // audio (1/sample rate).
    int64_t nextPts = 0;

    // The stream belongs to the format context and is freed with it, so only the frame and codec
    // are freed here.
    ~EncodedStream() {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }
};

}  // namespace

// Owns every library object of one open file; destroying it frees them and closes the output
// without writing a trailer.
struct Mp4Writer::State {
    AVFormatContext* format = nullptr;
    EncodedStream video;
    EncodedStream audio;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    // One packet, allocated with the state, is reused for every packet the encoders hand back.
    AVPacket* packet = av_packet_alloc();
    // Scratch space for one writeAudio call's converted samples.
    std::vector<float> resampled;
    int width = 0;
    int height = 0;

    ~State() {
        av_audio_fifo_free(fifo);
        swr_free(&resampler);
        av_packet_free(&packet);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (none: flush) and writes every packet the encoder hands back.
    int encode(EncodedStream& encoded, AVFrame* input) {
        // A null input starts draining; receiving then loops until EAGAIN (more input needed) or
        // EOF (drained), both of which count as success.
        int result = avcodec_send_frame(encoded.codec, input);
        while (result >= 0) {
            result = avcodec_receive_packet(encoded.codec, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
            if (result < 0) return result;
            // Packets come in the codec's time base; the muxer wants the stream's, which may
            // differ after the header is written.
            av_packet_rescale_ts(packet, encoded.codec->time_base, encoded.stream->time_base);
            packet->stream_index = encoded.stream->index;
            result = av_interleaved_write_frame(format, packet);
        }
        // A failed send or write falls through to here as the negative result.
        return result;
    }
};

Mp4Writer::Mp4Writer() = default;

Mp4Writer::~Mp4Writer() {
    // An unclosed file is abandoned, so its partial output is deleted.
    abandon();
}

bool Mp4Writer::isOpen() const {
    return state_ != nullptr;
}

int Mp4Writer::videoFrames() const {
    // Counts frames handed to the encoder, since writeFrame advances nextPts once per frame.
    return state_ ? int(state_->video.nextPts) : 0;
}

bool Mp4Writer::fail(int averror, const char* what) {
    // Only the first error is kept, and fail always returns false so callers can write result >= 0
    // || fail(result).
    if (error_.empty())
        error_ = {path_,
                  what ? std::string(what) + ": " + avErrorText(averror) : avErrorText(averror)};
    abandon();
    return false;
}

namespace {

int openVideo(AVFormatContext* format, EncodedStream& video, const Mp4Settings& settings) {
    // libx264 is looked up by name because preset and crf are its own private options.
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    if (!x264) return AVERROR_ENCODER_NOT_FOUND;
    video.codec = avcodec_alloc_context3(x264);
    AVCodecContext* c = video.codec;
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // A time base of 1/fps makes pts a frame count: frame 60 at 30 fps is at 2 s.
    c->time_base = {1, settings.framesPerSecond};
    c->framerate = {settings.framesPerSecond, 1};
    c->sample_aspect_ratio = {1, 1};
    // The pictures are drawn in BT.601 limited range; players are told so.
    c->color_range = AVCOL_RANGE_MPEG;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    // 0 lets the library choose the number of threads.
    c->thread_count = 0;
    // MP4 wants the codec headers in the container rather than in the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(c->priv_data, "preset", settings.preset.c_str(), 0);
    av_opt_set(c->priv_data, "crf", std::to_string(settings.crf).c_str(), 0);
    int result = avcodec_open2(c, x264, nullptr);
    if (result < 0) return result;
    video.stream = avformat_new_stream(format, nullptr);
    if (!video.stream) return AVERROR(ENOMEM);
    video.stream->time_base = c->time_base;
    video.stream->avg_frame_rate = c->framerate;
    result = avcodec_parameters_from_context(video.stream->codecpar, c);
    if (result < 0) return result;
    video.frame = av_frame_alloc();
    video.frame->format = c->pix_fmt;
    video.frame->width = c->width;
    video.frame->height = c->height;
    // The picture buffer is allocated once here; frameToDraw replaces it when the encoder still
    // holds it.
    return av_frame_get_buffer(video.frame, 0);
}

int openAudio(AVFormatContext* format, EncodedStream& audio) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac) return AVERROR_ENCODER_NOT_FOUND;
    audio.codec = avcodec_alloc_context3(aac);
    AVCodecContext* c = audio.codec;
    // The AAC encoder takes planar float, which the resampler produces.
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = Mp4Writer::kOutputSampleRate;
    av_channel_layout_default(&c->ch_layout, 1);
    c->bit_rate = 64000;
    c->time_base = {1, c->sample_rate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(c, aac, nullptr);
    if (result < 0) return result;
    audio.stream = avformat_new_stream(format, nullptr);
    if (!audio.stream) return AVERROR(ENOMEM);
    audio.stream->time_base = c->time_base;
    result = avcodec_parameters_from_context(audio.stream->codecpar, c);
    if (result < 0) return result;
    audio.frame = av_frame_alloc();
    audio.frame->format = c->sample_fmt;
    audio.frame->sample_rate = c->sample_rate;
    // frame_size comes from the opened encoder: the samples in one AAC frame, 1024 for AAC.
    audio.frame->nb_samples = c->frame_size;
    av_channel_layout_copy(&audio.frame->ch_layout, &c->ch_layout);
    return av_frame_get_buffer(audio.frame, 0);
}

int openResampler(SwrContext*& resampler, AVAudioFifo*& fifo) {
    AVChannelLayout mono;
    av_channel_layout_default(&mono, 1);
    int result =
        swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLTP, Mp4Writer::kOutputSampleRate,
                            &mono, AV_SAMPLE_FMT_S16, Mp4Writer::kInputSampleRate, 0, nullptr);
    if (result < 0) return result;
    result = swr_init(resampler);
    if (result < 0) return result;
    // One second of output as the starting capacity; av_audio_fifo_write grows it as needed.
    fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, Mp4Writer::kOutputSampleRate);
    return fifo ? 0 : AVERROR(ENOMEM);
}

}  // namespace

bool Mp4Writer::open(const std::string& path, const Mp4Settings& settings) {
    // A file still open from an earlier call is abandoned and its partial output deleted.
    abandon();
    ThreadCLocale cNumbers;
    // The libraries' progress chatter stays off the terminal; failures come back as codes.
    av_log_set_level(AV_LOG_ERROR);
    path_ = path;
    // Everything is written to the partial path, so a file already at path stays untouched until
    // close renames over it.
    partialPath_ = ReplacingFile::partialPathFor(path);
    error_ = {};
    // 4:2:0 chroma needs positive even sizes: 1281 × 720 is refused before anything is allocated.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2 ||
        settings.framesPerSecond <= 0)
        return fail(AVERROR(EINVAL), "picture size or rate");
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.width = settings.width;
    s.height = settings.height;
    // The muxer is chosen by the name "mp4", not by the partial path's extension.
    int result = avformat_alloc_output_context2(&s.format, nullptr, "mp4", partialPath_.c_str());
    if (result < 0) return fail(result);
    result = openVideo(s.format, s.video, settings);
    if (result < 0) return fail(result, "H.264 encoder");
    if (settings.audio) {
        result = openAudio(s.format, s.audio);
        if (result < 0) return fail(result, "AAC encoder");
        result = openResampler(s.resampler, s.fifo);
        if (result < 0) return fail(result);
    }
    // Metadata set here goes into the file; setMetadata can still add keys until close.
    for (const auto& [key, value] : settings.metadata)
        av_dict_set(&s.format->metadata, key.c_str(), value.c_str(), 0);
    result = avio_open(&s.format->pb, partialPath_.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return fail(result);
    AVDictionary* options = nullptr;
    // faststart moves the index to the front after the trailer, so playback can begin before the
    // whole file is read.
    av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    return result >= 0 || fail(result);
}

YuvFrame Mp4Writer::frameToDraw() {
    // A YuvFrame with null y means not open or no buffer; the caller treats that as failure.
    if (!state_) return {};
    AVFrame* frame = state_->video.frame;
    // A frame the encoder still holds is replaced by a fresh one (its pixels are drawn anew).
    if (!av_frame_is_writable(frame)) {
        av_frame_unref(frame);
        // av_frame_unref clears format and size too, so they are set again before allocating.
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = state_->width;
        frame->height = state_->height;
        if (av_frame_get_buffer(frame, 0) < 0) return {};
    }
    return {frame->data[0],     frame->data[1], frame->data[2], frame->linesize[0],
            frame->linesize[1], frame->width,   frame->height};
}

bool Mp4Writer::writeFrame() {
    if (!state_) return false;
    ThreadCLocale cNumbers;  // the encoder writes its settings into the first frame
    State& s = *state_;
    AVFrame* frame = s.video.frame;
    // data[0] is null only when frameToDraw could not get a new buffer.
    if (!frame->data[0]) return fail(AVERROR(ENOMEM));
    // pts counts frames 0, 1, 2, … in the 1/fps time base.
    frame->pts = s.video.nextPts++;
    int result = s.encode(s.video, frame);
    return result >= 0 || fail(result);
}

bool Mp4Writer::writeAudio(const int16_t* samples, size_t count) {
    if (!state_ || !state_->resampler) return false;
    State& s = *state_;
    // Upper bound on output for count inputs plus what the resampler still holds.
    int capacity = swr_get_out_samples(s.resampler, int(count));
    s.resampled.resize(size_t(std::max(capacity, 0)));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(s.resampled.data())};
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // converted can be fewer than capacity because the resampler keeps some samples inside.
    int converted = swr_convert(s.resampler, out, capacity, in, int(count));
    if (converted < 0) return fail(converted);
    void* planes[1] = {s.resampled.data()};
    if (av_audio_fifo_write(s.fifo, planes, converted) < converted) return fail(AVERROR(ENOMEM));
    AVFrame* frame = s.audio.frame;
    // Only whole encoder frames are encoded; the rest waits in the FIFO for more samples or for
    // close.
    while (av_audio_fifo_size(s.fifo) >= s.audio.codec->frame_size) {
        // Gives the frame a fresh buffer when the encoder still references the last one.
        int result = av_frame_make_writable(frame);
        if (result < 0) return fail(result);
        frame->nb_samples = s.audio.codec->frame_size;
        av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples);
        // Audio pts counts samples: after two frames of 1024 the next pts is 2048.
        frame->pts = s.audio.nextPts;
        s.audio.nextPts += frame->nb_samples;
        result = s.encode(s.audio, frame);
        if (result < 0) return fail(result);
    }
    return true;
}

bool Mp4Writer::close() {
    if (!state_) return false;
    ThreadCLocale cNumbers;
    State& s = *state_;
    int result = 0;
    // A tail shorter than frame_size is encoded as a shorter last frame.
    if (s.fifo && av_audio_fifo_size(s.fifo) > 0) {
        AVFrame* frame = s.audio.frame;
        result = av_frame_make_writable(frame);
        if (result < 0) return fail(result);
        frame->nb_samples = av_audio_fifo_size(s.fifo);
        av_audio_fifo_read(s.fifo, reinterpret_cast<void**>(frame->data), frame->nb_samples);
        frame->pts = s.audio.nextPts;
        s.audio.nextPts += frame->nb_samples;
        if ((result = s.encode(s.audio, frame)) < 0) return fail(result);
    }
    // A null frame drains the frames the encoder still holds back.
    if ((result = s.encode(s.video, nullptr)) < 0) return fail(result);
    // The audio encoder exists only when settings.audio was set.
    if (s.audio.codec && (result = s.encode(s.audio, nullptr)) < 0) return fail(result);
    if ((result = av_write_trailer(s.format)) < 0) return fail(result);
    // Catches write errors the buffered output recorded but did not return.
    if (s.format->pb->error < 0) return fail(s.format->pb->error);
    if ((result = avio_closep(&s.format->pb)) < 0) return fail(result);
    // Synced before the rename: a stick pulled right after "Saved" holds the whole file.
    if (int error = renameDurably(partialPath_, path_); error != 0) return fail(AVERROR(error));
    // With the state gone, the destructor's abandon does nothing, so the renamed file stays.
    state_.reset();
    return true;
}

// Takes effect after open because the MP4 index carrying the metadata is written by
// av_write_trailer in close.
void Mp4Writer::setMetadata(const std::string& key, const std::string& value) {
    if (state_) av_dict_set(&state_->format->metadata, key.c_str(), value.c_str(), 0);
}

void Mp4Writer::abandon() {
    if (!state_) return;
    state_.reset();
    std::error_code error;
    // The error_code form throws nothing, and a partial file that is already gone is no error.
    std::filesystem::remove(partialPath_, error);
}

}  // namespace dl
