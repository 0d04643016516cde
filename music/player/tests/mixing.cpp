/*
 * Predicts the register state after each frame and the script's notes, by replaying the timelines
 * on a plain register array. Timelines are first sorted into per-frame lists; the model then plays
 * a frame, makes that frame's calls and records the chip. Music bytes go through a private copy
 * before they reach the chip, while effect bytes go straight to it and mark their channel as held.
 * Logged writes are reduced with the same register rules but no mixing, so the two results compare
 * frame by frame.
 */
#include "mixing.hpp"

#include <algorithm>
#include <cstdio>

namespace {

bool isTone(unsigned r) { return r == 0 || r == 2 || r == 4; }
// Odd registers are volumes and a channel owns a pair: r = 5 is channel 2's volume, r = 6 channel
// 3's control.
bool isVolume(unsigned r) { return r & 1; }
unsigned channelOf(unsigned r) { return r >> 1; }

// The writes of each frame from 0 to `frames` - 1: the first pass, then (a
// looping stream) the loop again and again; `endFrame` is where a stream
// without a loop ends (its end code is read), else `frames`.
struct Frames {
  std::vector<std::vector<unsigned>> writes;
  uint64_t endFrame;
};

Frames framesOf(const Timeline& t, uint64_t frames, bool silenceAtEnd) {
  Frames f;
  f.writes.resize(frames);
  std::vector<PsgWrite> all = t.loops || silenceAtEnd ? writesBefore(t, frames) : t.writes;
  for (const PsgWrite& w : all)
    if (w.frame < frames) f.writes[w.frame].push_back(w.value);
  // A loop's end is put at `frames`, which the play position never reaches, so it never ends.
  f.endFrame = t.loops ? frames : t.endFrame;
  return f;
}

class Model {
 public:
  explicit Model(const Mix& mix) : mix_(mix) {
    if (mix.hasMusic) music_ = framesOf(mix.music, mix.frames, true);
    for (const Timeline& t : mix.effects) effects_.push_back(framesOf(t, mix.frames, false));
    musicOn_ = mix.hasMusic;
  }

  MixExpected run() {
    MixExpected out;
    size_t next = 0;
    for (uint64_t frame = 0; frame < mix_.frames; ++frame) {
      playFrame();
      // Needs events in frame order: one whose frame has already passed would block those after
      // it.
      for (; next < mix_.events.size() && mix_.events[next].frame == frame; ++next)
        call(mix_.events[next], frame, out.notes);
      out.afterFrame.push_back(chip_);
    }
    return out;
  }

 private:
  // Higher means quieter and 15 is the limit: 9 with vatt_ 4 gives 13, with 8 gives 15.
  unsigned played(unsigned v) const { return std::min(15u, v + vatt_); }
  bool held(unsigned channel) const { return held_ & (1u << channel); }

  // The music's register r on the chip, if its channel is the music's.
  void showMusic(unsigned r) {
    if (held(channelOf(r))) return;
    chip_.reg[r] = isVolume(r) ? played(copy_.reg[r]) : copy_.reg[r];
  }
  void showVolumes() {
    for (unsigned r = 1; r < 8; r += 2) showMusic(r);
  }
  void giveBack() {
    unsigned was = held_;
    // Cleared before the loop, since showMusic skips held channels.
    held_ = 0;
    for (unsigned r = 0; r < 8; ++r)
      if (was & (1u << channelOf(r))) showMusic(r);
  }

  void musicWrite(unsigned byte) {
    // The copy is updated even for a held channel, so giveBack shows the music's current values.
    copy_.write(byte);
    if (copy_.latch >= 0) showMusic(static_cast<unsigned>(copy_.latch));
  }
  void effectWrite(unsigned byte) {
    if (byte & 0x80) {
      // 0xE4 selects register 6 and so holds channel 3. The effect's latch is separate from the
      // music's, so interleaved data bytes still reach their own registers.
      fxLatch_ = static_cast<int>((byte >> 4) & 7);
      held_ |= 1u << channelOf(static_cast<unsigned>(fxLatch_));
    }
    if (fxLatch_ >= 0) setRegister(chip_, static_cast<unsigned>(fxLatch_), byte);
  }

  // sn7_frame: what the calls asked for, the music's frame, the effect's.
  void playFrame() {
    if (rewrite_) {
      rewrite_ = false;
      showVolumes();
    }
    // While paused m_ stands still, but effects below play on, unattenuated.
    if (musicOn_ && !paused_) {
      for (unsigned b : music_.writes[std::min<uint64_t>(m_, music_.writes.size() - 1)]) musicWrite(b);
      if (m_ == music_.endFrame) musicOn_ = false;
      ++m_;
    }
    if (!fxOn_) {
      giveBack();
      return;
    }
    if (fxFresh_) {
      // A replacing effect may use other channels, so the old one's go back to the music first.
      giveBack();
      fxFresh_ = false;
    }
    const Frames& fx = effects_[fx_];
    if (e_ < fx.writes.size())
      for (unsigned b : fx.writes[e_]) effectWrite(b);
    if (e_ == fx.endFrame) {
      fxOn_ = false;
      // Runs after the end frame's writes, so that frame is already recorded with the music's
      // values.
      giveBack();
    }
    ++e_;
  }

  void call(const ScriptEvent& e, uint64_t frame, std::vector<ConsoleNote>& notes) {
    switch (e.call) {
      case Call::Play:
        musicOn_ = mix_.hasMusic;
        m_ = 0;
        break;
      case Call::Stop:
        musicOn_ = false;
        for (unsigned r = 1; r < 8; r += 2) copy_.reg[r] = 15;
        // With a channel held or an effect just started, the silence waits for the next frame.
        if (!fxOn_ && !held_)
          showVolumes();
        else
          rewrite_ = true;
        break;
      case Call::SfxPlay:
        // Equal priority takes over; only a lower one is refused, and only while an effect plays.
        if (fxOn_ && e.value < fxPriority_) {
          notes.push_back({frame, 0x10});
          break;
        }
        fxOn_ = fxFresh_ = true;
        fx_ = e.effect;
        fxPriority_ = e.value;
        e_ = 0;
        fxLatch_ = -1;
        notes.push_back({frame, 0x11});
        break;
      case Call::SfxStop:
        // Its channels stay held until the next playFrame gives them back.
        fxOn_ = false;
        break;
      case Call::Attenuation:
        att_ = std::min(15u, e.value);
        // During a pause only att_ changes; Resume then applies it.
        if (!paused_) {
          vatt_ = att_;
          rewrite_ = true;
        }
        break;
      case Call::Pause:
        paused_ = rewrite_ = true;
        vatt_ = 15;
        break;
      case Call::Resume:
        paused_ = false;
        rewrite_ = true;
        vatt_ = att_;
        break;
      case Call::NoteSfxPlaying:
        notes.push_back({frame, 0x20u | (fxOn_ ? 1u : 0u)});
        break;
      case Call::NotePlaying:
        notes.push_back({frame, 0x30u | (musicOn_ ? 1u : 0u)});
        break;
    }
  }

  // A reference, so the Mix must outlive the model.
  const Mix& mix_;
  Frames music_;
  std::vector<Frames> effects_;
  ChipState chip_;  // what the chip must hold
  ChipState copy_;  // the music's registers, as if it played alone
  unsigned held_ = 0;
  int fxLatch_ = -1;
  unsigned att_ = 0, vatt_ = 0;
  bool paused_ = false, rewrite_ = false;
  bool musicOn_ = false;
  uint64_t m_ = 0;
  bool fxOn_ = false, fxFresh_ = false;
  size_t fx_ = 0;
  unsigned fxPriority_ = 0;
  uint64_t e_ = 0;
};

}  // namespace

void setRegister(ChipState& chip, unsigned r, unsigned byte) {
  // For a tone, 0xA7 then 0x12 gives 0x127: each byte keeps the other's bits.
  unsigned& reg = chip.reg[r];
  if (!isTone(r))
    reg = byte & 0x0F;
  else if (byte & 0x80)
    reg = (reg & 0x3F0) | (byte & 0x0F);
  else
    reg = (reg & 0x0F) | ((byte & 0x3F) << 4);
}

void ChipState::write(unsigned byte) {
  if (byte & 0x80) latch = static_cast<int>((byte >> 4) & 7);
  if (latch >= 0) setRegister(*this, static_cast<unsigned>(latch), byte);
}

std::string describe(const ChipState& chip) {
  char text[96];
  std::snprintf(text, sizeof text, "tones %03x %03x %03x noise %x volumes %u %u %u %u", chip.reg[0], chip.reg[2],
                chip.reg[4], chip.reg[6], chip.reg[1], chip.reg[3], chip.reg[5], chip.reg[7]);
  return text;
}

MixExpected mixExpected(const Mix& mix) { return Model(mix).run(); }

std::vector<ChipState> statesFromLog(const std::vector<PsgWrite>& writes, uint64_t frames) {
  std::vector<ChipState> states;
  ChipState chip;
  size_t i = 0;
  for (uint64_t frame = 0; frame < frames; ++frame) {
    // The chip carries over, so a frame without writes repeats the state before it.
    for (; i < writes.size() && writes[i].frame == frame; ++i) chip.write(writes[i].value);
    states.push_back(chip);
  }
  return states;
}
