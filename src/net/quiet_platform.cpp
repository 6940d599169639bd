/*
 * Keeps sound and music calls from being repeated when the frames that made them run again. During
 * a re-run a call is first looked up in the log through Again; only when no entry fits is it
 * treated as new and handed to Remember. BeginRerun and EndRerun must enclose the re-run, since
 * they reset the marks and then sweep the log by them.
 */
#include "net/quiet_platform.h"

namespace px::net {

void QuietPlatform::BeginRerun(uint32_t frame) {
  rerunning_ = true;
  // With frame 10, entries of frame 9 start as seen and survive EndRerun, while those of frame 10
  // and later must be met again.
  for (Started& s : log_) s.seen = s.frame < frame;
}

// Calls of the first run that the re-run did not make again are forgotten.
void QuietPlatform::EndRerun() {
  rerunning_ = false;
  std::deque<Started> kept;
  for (Started& s : log_)
    if (s.seen) kept.push_back(std::move(s));
  log_.swap(kept);
}

void QuietPlatform::StopTracking() {
  tracking_ = false;
  log_.clear();
}

void QuietPlatform::Forget(uint32_t frame) {
  while (!log_.empty() && log_.front().frame < frame) log_.pop_front();
}

QuietPlatform::Started* QuietPlatform::Again(Call call, int arg, const std::string& file) {
  if (!rerunning_) return nullptr;
  for (Started& s : log_)
    if (!s.seen && s.frame == frame_ && s.call == call && s.arg == arg && s.file == file) {
      // Marking uses the entry up, so a frame that starts one sound twice is matched with two
      // entries in turn.
      s.seen = true;
      return &s;
    }
  return nullptr;
}

void QuietPlatform::Remember(Call call, int arg, const std::string& file, int result) {
  if (!tracking_) return;
  // Stored as seen, so that EndRerun keeps a call first made during the re-run.
  log_.push_back(Started{frame_, call, arg, file, result, true});
}

int QuietPlatform::PlaySound(int sound) {
  if (Started* s = Again(Call::Sound, sound, {})) return s->result;
  const int channel = muted_ ? 0 : real_.PlaySound(sound);
  Remember(Call::Sound, sound, {}, channel);
  return channel;
}

void QuietPlatform::StopChannel(int channel) {
  if (Again(Call::Stop, channel, {})) return;
  real_.StopChannel(channel);
  Remember(Call::Stop, channel, {}, 0);
}

void QuietPlatform::MusicStop() {
  if (Again(Call::MusicStop, 0, {})) return;
  real_.MusicStop();
  Remember(Call::MusicStop, 0, {}, 0);
}

void QuietPlatform::MusicClose() {
  if (Again(Call::MusicClose, 0, {})) return;
  real_.MusicClose();
  Remember(Call::MusicClose, 0, {}, 0);
}

bool QuietPlatform::MusicOpen(const std::string& file) {
  if (Started* s = Again(Call::MusicOpen, 0, file)) return s->result != 0;
  const bool ok = real_.MusicOpen(file);
  // A failed open is remembered too, and a re-run gets the same failure without a second try.
  Remember(Call::MusicOpen, 0, file, ok ? 1 : 0);
  return ok;
}

void QuietPlatform::MusicPlay() {
  if (Again(Call::MusicPlay, 0, {})) return;
  real_.MusicPlay();
  Remember(Call::MusicPlay, 0, {}, 0);
}

}  // namespace px::net
