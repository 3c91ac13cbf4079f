/*
 * Records every sound call as a short line and plays nothing, so the log can be checked later.
 * Samples get handles from 1 in load order, indexing samples_ at handle minus 1. Stream handles
 * start just above 0x10000. A file name listed in `missing` yields handle 0. Only looping samples
 * keep a playing flag, which ChannelIsActive reports.
 */
#include <algorithm>

#include "audio/sound_output.h"

namespace tw {

// Keeps what follows the last / or \, e.g. "snd/cash.wav" gives "cash.wav"; a path with neither
// comes back whole.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RecordingSoundOutput::Init() {
  log_.push_back(initOk ? "init" : "init failed");
  return initOk;
}

// The load line is logged before the `missing` check, so a refused file still shows as loaded.
uint32_t RecordingSoundOutput::SampleLoad(const std::string& path, bool loop, double /*longestSeconds*/) {
  const std::string name = BaseName(path);
  log_.push_back("load " + name + (loop ? " loop" : ""));
  if (std::find(missing.begin(), missing.end(), name) != missing.end()) return 0;
  samples_.push_back({name, loop, false});
  // The handle is the count after the push: the third load gets 3.
  return static_cast<uint32_t>(samples_.size());
}

std::string RecordingSoundOutput::NameOf(uint32_t sample) const {
  if (sample == 0 || sample > samples_.size()) return "";
  return samples_[sample - 1].name;
}

void RecordingSoundOutput::SamplePlay(uint32_t sample) {
  if (sample == 0 || sample > samples_.size()) return;
  // Short effects end on their own; the recording only keeps loops playing.
  samples_[sample - 1].playing = samples_[sample - 1].loop;
  log_.push_back("play " + NameOf(sample));
}

void RecordingSoundOutput::SampleStop(uint32_t sample) {
  if (sample == 0 || sample > samples_.size()) return;
  samples_[sample - 1].playing = false;
  log_.push_back("stop " + NameOf(sample));
}

uint32_t RecordingSoundOutput::StreamCreateFile(const std::string& path) {
  const std::string name = BaseName(path);
  if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
    log_.push_back("stream " + name + " missing");
    return 0;
  }
  streams_.push_back(name);
  // The first stream is 0x10001.
  return 0x10000u + static_cast<uint32_t>(streams_.size());
}

void RecordingSoundOutput::StreamPlay(uint32_t stream, bool loop) {
  // For handles at or below 0x10000 the unsigned difference wraps or is 0; the check rejects them
  // before i is used.
  const uint32_t i = stream - 0x10000u;
  if (stream <= 0x10000u || i > streams_.size()) return;
  log_.push_back("stream " + streams_[i - 1] + (loop ? " loop" : " once"));
}

void RecordingSoundOutput::ChannelStop(uint32_t stream) {
  // Any nonzero handle is logged, whether or not it was playing.
  if (stream != 0) log_.push_back("stop stream");
}

void RecordingSoundOutput::StreamFree(uint32_t) { log_.push_back("free stream"); }

bool RecordingSoundOutput::ChannelIsActive(uint32_t sample) {
  return sample != 0 && sample <= samples_.size() && samples_[sample - 1].playing;
}

void RecordingSoundOutput::Stop() {
  for (auto& s : samples_) s.playing = false;
  log_.push_back("stop all");
}

void RecordingSoundOutput::Free() { log_.push_back("free all"); }

// The swap leaves log_ empty for the next calls.
std::vector<std::string> RecordingSoundOutput::TakeLog() {
  std::vector<std::string> out;
  out.swap(log_);
  return out;
}

}  // namespace tw
