// Pattern effects: the row effects of a row's first tick, the tick effects
// of the others, the volume column, and the modulators behind them.
#include <algorithm>
#include <cstdlib>

#include "music/xm_player.h"

namespace music {
namespace {

// Expanded effect numbers (E1x..EFx are 224 + x, arpeggio is 255).
enum Effect : int {
  // Plain effects keep their effect-column number; E-command subtypes sit at 224 plus the subtype,
  // so kNoteCut 236 is ECx with x = 12.
  kPortaUp = 0x01, kPortaDown = 0x02, kTonePorta = 0x03, kVibrato = 0x04,
  kTonePortaVolumeSlide = 0x05, kVibratoVolumeSlide = 0x06, kTremolo = 0x07,
  kSetPanning = 0x08, kVolumeSlide = 0x0A, kPositionJump = 0x0B, kSetVolume = 0x0C,
  kPatternBreak = 0x0D, kSetSpeed = 0x0F, kSetGlobalVolume = 0x10, kGlobalVolumeSlide = 0x11,
  kKeyOff = 0x14, kSetEnvelopePosition = 0x15, kPanningSlide = 0x19, kMultiRetrig = 0x1B,
  kTremor = 0x1D, kSync = 0x20, kExtraFinePorta = 0x21,
  kFinePortaUp = 225, kFinePortaDown = 226, kGlissando = 227, kVibratoWaveform = 228,
  kPatternLoop = 230, kTremoloWaveform = 231, kRetrigger = 233, kFineVolumeUp = 234,
  kFineVolumeDown = 235, kNoteCut = 236, kNoteDelay = 237, kPatternDelay = 238,
  kArpeggio = 255,
};

// Upper nibble slides up, lower nibble slides down, and the result is their difference: 0x30 gives
// 3, 0x05 gives -5, 0x32 gives 1.
int SignedSlide(int parameter) { return (parameter >> 4) - (parameter & 15); }

// Effects may push values past their ranges, so each effect pass ends here before the voice is
// updated.
void ClampChannel(Channel& ch) {
  ch.volume = std::clamp(ch.volume, 0, 64);
  ch.panning = std::clamp(ch.panning, 0, 256);
  ch.period = std::clamp(ch.period, kMinPeriod, kMaxPeriod);
}

}  // namespace

// Runs on a row's first tick. A nonzero parameter is stored in the channel's memory and a zero one
// reuses it; TickEffects applies the memories on the later ticks.
void XmPlayer::RowEffects(Channel& ch) {
  const int p = ch.parameter;
  const int x = p >> 4;
  const int y = p & 15;
  switch (ch.effect) {
    case kPortaUp: if (p) ch.porta_up_speed = p; break;
    case kPortaDown: if (p) ch.porta_down_speed = p; break;
    case kTonePorta: if (p) ch.tone_porta_speed = p; break;
    // Depth changes only when y is nonzero, speed only when x is, so 0x05 keeps the old speed.
    case kVibrato:
      if (y) ch.vibrato_depth = y;
      if (p > 15) ch.vibrato_speed = x;
      break;
    case kTonePortaVolumeSlide: if (p) ch.tone_porta_volume_slide = SignedSlide(p); break;
    case kVibratoVolumeSlide: if (p) ch.vibrato_volume_slide = SignedSlide(p); break;
    case kVolumeSlide: if (p) ch.volume_slide = SignedSlide(p); break;
    case kTremolo:
      if (y) ch.tremolo_depth = y;
      if (p > 15) ch.tremolo_speed = x;
      break;
    case kSetPanning: ch.panning = p; break;
    // Sets the order to jump to and starts that pattern at row 0.
    case kPositionJump:
      jump_flag_ = 1;
      jump_order_ = p;
      jump_row_ = 0;
      break;
    case kSetVolume: ch.volume = std::min(p, 64); break;
    case kPatternBreak:
      // A jump earlier on this row keeps its order; its row is replaced.
      if (jump_order_ == 4095) jump_order_ = current_order_ + 1;
      jump_flag_ = 1;
      // The parameter is read as two decimal digits: 0x25 gives row 25, not 37.
      jump_row_ = x * 10 + y;
      break;
    case kSetSpeed:
      // Values from 32 up set the tempo; lower values set the ticks per row.
      if (p >= 32) bpm_ = p;
      else speed_ = p;
      break;
    // Times 4 maps the 0..64 parameter onto the 0..256 range that the global volume slide clamps
    // to.
    case kSetGlobalVolume: global_volume_ = p * 4; break;
    case kGlobalVolumeSlide: if (p) ch.global_volume_slide = SignedSlide(p); break;
    case kPanningSlide: if (p) ch.panning_slide = SignedSlide(p); break;
    // Both envelopes jump to tick p and leave any sustain hold.
    case kSetEnvelopePosition:
      ch.volume_cursor.position = ch.panning_cursor.position = p;
      ch.volume_cursor.held = ch.panning_cursor.held = 0;
      break;
    case kMultiRetrig:
      if (p > 15) ch.retrig_volume_change = x;
      if (y) ch.retrig_interval = y;
      // The first retrigger step also runs on the row tick, not only on the later ones.
      MultiRetrigStep(ch);
      break;
    case kTremor:
      // Stored as count plus one: 0x12 gives 2 ticks on and 3 off, as traced through TremorStep.
      if (y) ch.tremor_off_ticks = y + 1;
      if (x) ch.tremor_on_ticks = x + 1;
      break;
    case kSync: PostSyncEvent(ch.index, p); break;
    case kExtraFinePorta:
      // Raw period units, unlike the fine portamentos below, which move 4 units per step. Any x
      // other than 1 or 2 does nothing.
      if (x == 1) {
        if (y) ch.extra_fine_up = y;
        ch.period -= ch.extra_fine_up;
      } else if (x == 2) {
        if (y) ch.extra_fine_down = y;
        ch.period += ch.extra_fine_down;
      }
      break;
    case kFinePortaUp:
      if (p) ch.fine_porta_up = p;
      // Applied once, on the row tick only; TickEffects has no case for it.
      ch.period -= 4 * ch.fine_porta_up;
      break;
    case kFinePortaDown:
      if (p) ch.fine_porta_down = p;
      ch.period += 4 * ch.fine_porta_down;
      break;
    case kGlissando:
      // Seeds the shadow period that TonePortamento moves while glissando is on.
      ch.glissando_period = ch.period;
      ch.glissando = p & 1;
      break;
    case kVibratoWaveform:
      // The low two bits pick the waveform; bit 2 and above mean no retrigger.
      ch.vibrato_waveform = p & 3;
      ch.vibrato_no_retrigger = p >> 2;
      break;
    case kTremoloWaveform:
      ch.tremolo_waveform = p & 3;
      ch.tremolo_no_retrigger = p >> 2;
      break;
    case kPatternLoop:
      if (p == 0) {
        // p = 0 marks the loop start. For p > 0 the counter starts at p and counts down, and the
        // rows repeat while it is nonzero: E62 plays the section 3 times.
        ch.loop_start_row = current_row_ - 1;  // the row being played
      } else {
        ch.loop_counter = ch.loop_counter ? ch.loop_counter - 1 : p;
        if (ch.loop_counter) current_row_ = ch.loop_start_row;
      }
      break;
    case kRetrigger: ch.retrigger_countdown = p; break;
    case kFineVolumeUp:
      if (p) ch.fine_volume_up = p;
      ch.volume += ch.fine_volume_up;
      break;
    case kFineVolumeDown:
      if (p) ch.fine_volume_down = p;
      ch.volume -= ch.fine_volume_down;
      break;
    // TickEffects makes the same check, so the cut happens on whichever tick the counter equals p.
    case kNoteCut: if (tick_counter_ == p) ch.volume = 0; break;
    case kPatternDelay: pattern_delay_ = p; break;
    case kArpeggio:
      // The arpeggio restarts at phase 0 on every row that carries it.
      ch.arpeggio_counter = 0;
      ch.arpeggio_x = x;
      ch.arpeggio_y = y;
      ch.arpeggio_offset = 0;
      break;
    default: break;
  }
  ClampChannel(ch);
  UpdateVoice(ch);
}

void XmPlayer::TickEffects(Channel& ch) {
  // Cleared each tick so that only an active arpeggio contributes an offset. The volume column
  // runs before the effect column.
  ch.arpeggio_offset = 0;
  VolumeColumnTick(ch);
  const int p = ch.parameter;
  switch (ch.effect) {
    case kPortaUp: ch.period -= 4 * ch.porta_up_speed; break;
    case kPortaDown: ch.period += 4 * ch.porta_down_speed; break;
    case kTonePorta: TonePortamento(ch); break;
    case kTonePortaVolumeSlide:
      TonePortamento(ch);
      ch.volume += ch.tone_porta_volume_slide;
      break;
    case kVibrato: Vibrato(ch); break;
    case kVibratoVolumeSlide:
      Vibrato(ch);
      ch.volume += ch.vibrato_volume_slide;
      break;
    case kTremolo: Tremolo(ch); break;
    case kVolumeSlide: ch.volume += ch.volume_slide; break;
    case kGlobalVolumeSlide:
      // Slides by 4 times the memory per tick, kept within 0..256.
      global_volume_ = std::clamp(global_volume_ + 4 * ch.global_volume_slide, 0, 256);
      break;
    case kKeyOff: if (tick_counter_ == p) KeyOff(ch); break;
    case kPanningSlide: ch.panning += ch.panning_slide; break;
    case kMultiRetrig: MultiRetrigStep(ch); break;
    case kTremor: TremorStep(ch); break;
    case kRetrigger:
      // Post-decrement: with p = 3 the countdown goes 3, 2, 1, then reloads to 3 and retriggers,
      // giving a retrigger every third tick.
      if (ch.retrigger_countdown-- == 1) {
        ch.retrigger_countdown = p;
        Retrigger(ch);
      }
      break;
    case kNoteCut: if (tick_counter_ == p) ch.volume = 0; break;
    case kNoteDelay:
      if (p != 0 && tick_counter_ == p) {
        // At tick p, an empty note retriggers the sample. A key-off note releases the sample and
        // restarts both envelopes and the fadeout from the top.
        if (ch.note == 0) {
          Retrigger(ch);
        } else if (ch.note == kKeyOffNote) {
          KeyOff(ch);
          ch.volume_cursor.position = ch.panning_cursor.position = 0;
          ch.volume_cursor.held = ch.panning_cursor.held = 0;
          ch.fadeout = 65536;
        }
      }
      break;
    case kArpeggio: ArpeggioStep(ch); break;
    default: break;
  }
  ClampChannel(ch);
  UpdateVoice(ch);
}

void XmPlayer::VolumeColumnRow(Channel& ch) {
  const int v = ch.volume_byte;
  const int x = v & 15;
  // Bytes 0x10..0x50 set the volume to 0..64. Nibbles 8 and 9 are fine slides applied once. C sets
  // panning in steps of 16, giving 0..240.
  if (v >= 0x10 && v <= 0x50) {
    ch.volume = v - 16;
  } else {
    switch (v >> 4) {
      case 0x8: ch.volume -= x; break;
      case 0x9: ch.volume += x; break;
      case 0xA: if (x) ch.vibrato_speed = x; break;
      case 0xB: if (x) ch.vibrato_depth = x; break;
      case 0xC: ch.panning = x * 16; break;
      case 0xF: if (x) ch.tone_porta_speed = x * 16; break;
      default: break;
    }
  }
  ClampChannel(ch);
}

void XmPlayer::VolumeColumnTick(Channel& ch) {
  const int x = ch.volume_byte & 15;
  // The per-tick column effects: volume slides 6 and 7, vibrato B, panning slides D and E, and
  // tone portamento F.
  switch (ch.volume_byte >> 4) {
    case 0x6: ch.volume -= x; break;
    case 0x7: ch.volume += x; break;
    case 0xB: Vibrato(ch); break;
    case 0xD: ch.panning -= x; break;
    case 0xE: ch.panning += x; break;
    case 0xF: TonePortamento(ch); break;
    default: break;
  }
  ClampChannel(ch);
}

void XmPlayer::TonePortamento(Channel& ch) {
  // With glissando the shadow period moves and the audible period snaps to it. The move never
  // overshoots: 400 toward 380 at speed 3 gives 388, then 380. A target of 0 leaves the period in
  // place.
  int& moving = ch.glissando ? ch.glissando_period : ch.period;
  const int step = 4 * ch.tone_porta_speed;
  if (ch.target_period != 0) {
    if (moving < ch.target_period) moving = std::min(moving + step, ch.target_period);
    else if (moving > ch.target_period) moving = std::max(moving - step, ch.target_period);
  }
  if (ch.glissando) ch.period = SnapToSemitone(ch, ch.glissando_period);
  ch.period = std::clamp(ch.period, kMinPeriod, kMaxPeriod);
  ch.vibrato_offset = 0;
}

int XmPlayer::SnapToSemitone(const Channel& ch, int period) const {
  // For Amiga periods the nearest_note_ table turns the period into a note. For linear periods the
  // distance from note 0 is rounded to a whole step: base 100, step 64 and period 230 give 228.
  if (!linear()) return Period(nearest_note_[period], ch.finetune);
  const int base = Period(0, ch.finetune);
  const int step = semitone_step_;
  return ((step / 2 + period - base) / step) * step + base;
}

void XmPlayer::ArpeggioStep(Channel& ch) {
  // The phase cycles 0, 1, 2: phase 0 adds y semitones, phase 1 adds x, phase 2 plays the base
  // note. In linear mode the offset includes the snap, so the pitch lands on a semitone.
  const int phase = ch.arpeggio_counter % 3;
  if (linear()) {
    const int snap = SnapToSemitone(ch, ch.period) - ch.period;
    if (phase == 0) ch.arpeggio_offset = ch.arpeggio_y * semitone_step_ + snap;
    else if (phase == 1) ch.arpeggio_offset = ch.arpeggio_x * semitone_step_ + snap;
    else ch.arpeggio_offset = 0;
  } else {
    const int base = nearest_note_[ch.period];
    const int note = phase == 0 ? base + ch.arpeggio_y : phase == 1 ? base + ch.arpeggio_x : base;
    ch.arpeggio_offset = note != base ? Period(note, ch.finetune) - ch.period : 0;
  }
  ++ch.arpeggio_counter;
}

namespace {

// One step of the vibrato (period offset) or tremolo (volume offset)
// oscillator: waveform 0 sine, 1 ramp, 2 and 3 square.
int Oscillate(int& position, int speed, int depth, int waveform, bool tremolo) {
  int offset;
  // Sine: the sign comes from position, which runs from -32 to 31 by wrapping past 31 minus 63. At
  // equal depth the vibrato offset is twice the tremolo offset.
  if (waveform == 0) {
    offset = tremolo ? (kVibratoSine[position & 31] * depth) / 64
                     : (kVibratoSine[position & 31] * depth * 4) / 128;
    if (position < 0) offset = -offset;
    position += speed;
    if (position > 31) position -= 63;
    return offset;
  }
  if (waveform == 1) {
    // Ramp and square use position masked to 0..63. Square takes position bit 5, giving +128 or
    // -127 for tremolo and +512 or -508 for vibrato, each scaled by depth.
    offset = tremolo ? ((position & 63) * 4 * depth) / 64 : ((position & 63) * depth * 16) / 128;
  } else {
    offset = tremolo ? ((128 - (position >> 5) * 255) * depth) / 64
                     : ((512 - (position >> 5) * 1020) * depth) / 128;
  }
  position = (position + speed) & 63;
  return offset;
}

}  // namespace

void XmPlayer::Vibrato(Channel& ch) {
  // Kept apart from the period, so TonePortamento can clear it without losing the period itself.
  ch.vibrato_offset =
      Oscillate(ch.vibrato_position, ch.vibrato_speed, ch.vibrato_depth, ch.vibrato_waveform, false);
}

void XmPlayer::Tremolo(Channel& ch) {
  ch.tremolo_offset =
      Oscillate(ch.tremolo_position, ch.tremolo_speed, ch.tremolo_depth, ch.tremolo_waveform, true);
}

void XmPlayer::MultiRetrigStep(Channel& ch) {
  // Counts calls up to the interval; an interval of 0 or 1 retriggers on every call.
  if (++ch.retrig_counter < ch.retrig_interval) return;
  Retrigger(ch);
  ch.retrig_counter = 0;
  int& v = ch.volume;
  // Changes 1-5 subtract 1 to 16 and 9-D add 1 to 16. 6 and 7 take two thirds and half, E and F
  // take one and a half and double. 0 and 8 leave the volume alone.
  switch (ch.retrig_volume_change) {
    case 0x1: v -= 1; break;
    case 0x2: v -= 2; break;
    case 0x3: v -= 4; break;
    case 0x4: v -= 8; break;
    case 0x5: v -= 16; break;
    case 0x6: v = v * 2 / 3; break;
    case 0x7: v /= 2; break;
    case 0x9: v += 1; break;
    case 0xA: v += 2; break;
    case 0xB: v += 4; break;
    case 0xC: v += 8; break;
    case 0xD: v += 16; break;
    case 0xE: v = v * 3 / 2; break;
    case 0xF: v *= 2; break;
    default: break;
  }
  ch.volume = std::clamp(ch.volume, 0, 64);
}

void XmPlayer::TremorStep(Channel& ch) {
  // The counter runs through the on ticks, then switches volume off and counts the off ticks: with
  // on 2 and off 3, steps 1-2 are audible and steps 3-5 silent.
  if (ch.volume_enable == 1) {
    if (ch.tremor_counter == ch.tremor_on_ticks) {
      ch.tremor_counter = 0;
      ch.volume_enable = 0;
    }
  } else if (ch.tremor_counter == ch.tremor_off_ticks) {
    ch.tremor_counter = 0;
    ch.volume_enable = 1;
  }
  ++ch.tremor_counter;
}

}  // namespace music
