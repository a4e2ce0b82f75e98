// The replay engine: the tick loop, row reading, note triggering,
// envelopes, autovibrato and the voice update.
#include "music/xm_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "audio/sound_device.h"

namespace music {
namespace {

// Reset into jump_order_ every tick; since it is above any song length (at most 256 orders), a
// jump that leaves it unchanged resolves to the restart position in Tick.
constexpr int kNoJumpOrder = 4095;
// A pattern number at or past pattern_count plays as this many empty rows.
constexpr int kEmptyPatternRows = 64;
constexpr int kEffectTonePorta = 3;
constexpr int kEffectTonePortaVolumeSlide = 5;
constexpr int kEffectSampleOffset = 9;
constexpr int kEffectKeyOff = 20;       // Kxx
// ReadRowIntoChannels renumbers Exy commands to 224 + x, so E5x becomes 229 and EDx becomes 237.
constexpr int kEffectFinetune = 229;    // E5x
constexpr int kEffectNoteDelay = 237;   // EDx
// Effect 0 with a nonzero parameter is renumbered to this, so effect 0 keeps meaning no effect.
constexpr int kEffectArpeggio = 255;

bool IsRealNote(int note) { return note >= 1 && note <= 96; }

// Null when there is no instrument, the index is outside 0..95, the map entry is 16 or more, or
// that slot holds no sample.
const InstrumentSample* MappedSample(const Instrument* instrument, int note_index) {
  if (instrument == nullptr || note_index < 0 || note_index >= 96) return nullptr;
  const int s = instrument->sample_map[note_index];
  return s < kMaxSamplesPerInstrument ? instrument->samples[s].get() : nullptr;
}

}  // namespace

// With sustain on, the cursor latches when it lands exactly on the sustain point's tick and stays
// there until key-off. A loop sends the position from the loop end's tick back to the loop start's
// tick, for example 20 back to 10.
void EnvelopeCursor::Advance(bool key_off) {
  if (envelope == nullptr || !envelope->enabled) {
    value = -1;
    return;
  }
  if (envelope->sustain_enabled) {
    const EnvelopePoint& sustain = envelope->points[envelope->sustain_point];
    if (!key_off && position == sustain.x) held = 1;
    if (held) {
      position = sustain.x;
      value = sustain.y;
      // On the key-off tick the hold is released and the same call goes on to advance.
      if (!key_off) return;
      held = 0;
    }
  }
  ++position;
  if (envelope->loop_enabled && position == envelope->points[envelope->loop_end_point].x)
    position = envelope->points[envelope->loop_start_point].x;
}

// Takes the last point at or before the position and interpolates linearly toward the next one.
// For points (0,64) and (10,32) at position 5: -32 * 5 / 10 + 64 = 48. A point with no later one,
// x values that do not increase, or a position before the first point give that point's y
// unchanged.
int EnvelopeCursor::Value(int fallback) const {
  if (envelope == nullptr || !envelope->enabled) return fallback;
  const int count = envelope->point_count;
  const auto& p = envelope->points;
  int i = 0;
  for (int k = 0; k < count; ++k)
    if (p[k].x <= position) i = k;
  if (i >= count - 1 || p[i + 1].x <= p[i].x || position < p[i].x) return p[i].y;
  const double y = double(p[i + 1].y - p[i].y) * (position - p[i].x) / (p[i + 1].x - p[i].x) + p[i].y;
  return int(y);
}

XmPlayer::XmPlayer() {
  frequency_mode_ = 0;
  // This is the linear-table period distance between two adjacent notes at finetune 0.
  semitone_step_ = NoteToPeriod(10, 0, true) - NoteToPeriod(9, 0, true);
  for (int i = 0; i < kMaxChannels; ++i) channels_[i].index = i;
}

// Parses into a separate Song, so a refused module leaves the playing song and channels untouched.
// Returns the channel count, or 0 on failure.
int XmPlayer::Load(const uint8_t* data, int32_t size) {
  if (data == nullptr || size < 0) {
    load_error_ = "no data";
    return 0;
  }
  auto song = std::make_unique<Song>();
  if (!LoadSong(data, size_t(size), *song, &load_error_)) return 0;
  song_ = std::move(*song);
  load_error_.clear();
  channel_count = song_.channel_count;
  frequency_mode_ = song_.linear_frequencies ? 0 : 1;
  speed_ = song_.speed;
  bpm_ = song_.bpm;
  // At 125 BPM this is 50 ticks per second.
  tick_rate_ = float(bpm_) * 0.4f;
  // Fresh channel records: the old ones point into the previous song.
  for (int i = 0; i < kMaxChannels; ++i) {
    // Only the voice pointer survives the reset, so each channel stays wired to the same voice.
    audio::Voice* voice = channels_[i].voice;
    channels_[i] = Channel{};
    channels_[i].index = i;
    channels_[i].voice = voice;
  }
  loaded_ = true;
  return channel_count;
}

int XmPlayer::LoadFile(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    load_error_ = "cannot open the file";
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (fseek(file, 0, SEEK_END) == 0) {
    const long size = ftell(file);
    // Load takes an int32_t size, so larger files are refused. A failed seek or a short read also
    // leaves bytes empty.
    if (size > 0 && size <= 0x7FFFFFFF) {
      bytes.resize(size_t(size));
      rewind(file);
      if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    }
  }
  fclose(file);
  if (bytes.empty()) {
    load_error_ = "empty or unreadable file";
    return 0;
  }
  return Load(bytes.data(), int32_t(bytes.size()));
}

int XmPlayer::IsLoaded() { return loaded_ ? 1 : 0; }

float XmPlayer::GetTickRate() { return tick_rate_; }

// Rewinds to the first order with the song's initial speed and tempo. wrap_count_, wrap_frame_ and
// rows_read_ are left as they are.
int XmPlayer::Restart() {
  current_order_ = 0;
  tick_counter_ = 0;
  current_row_ = 0;
  speed_ = song_.speed;
  bpm_ = song_.bpm;
  global_volume_ = 256;
  played_order_ = played_pattern_ = played_row_ = -1;
  wrap_pending_ = 0;
  ResetChannels();
  return 1;
}

int XmPlayer::ResetChannels() {
  // Only the song's channel_count channels are bound to the base class's channel_voices and reset.
  for (int i = 0; i < channel_count; ++i) {
    Channel& ch = channels_[i];
    ch.voice = channel_voices[i];
    ResetChannel(ch);
  }
  return 1;
}

void XmPlayer::ResetChannel(Channel& ch) {
  if (ch.voice) ch.voice->Stop();
  ch.instrument = nullptr;
  ch.volume = 0;
  ch.period = 100;
  ch.playing = 0;
  ch.volume_enable = 1;
  // StopChannel clears this flag, and ResetChannel sets it back.
  ch.retriggerable = 1;
  ch.previous_cell = PatternCell{};
}

// Envelopes, autovibrato and fadeout advance first for playing channels. After that comes either
// the row work or the per-tick effects, then the position moves and is published. With speed 6 the
// counter runs 1..5 for effect ticks; at 6 it resets to 0 and the next row is read.
int XmPlayer::Tick() {
  if (!loaded_) return 0;
  tick_rate_ = float(bpm_) * 0.4f;
  for (int i = 0; i < channel_count; ++i) {
    Channel& ch = channels_[i];
    // Cleared on every channel, so a channel that has stopped carries no stale autovibrato offset
    // into UpdateVoice.
    ch.autovibrato_offset = 0;
    if (!ch.playing) continue;
    ch.volume_cursor.Advance(ch.key_off);
    ch.panning_cursor.Advance(ch.key_off);
    StepAutovibrato(ch);
    // Fadeout starts at 65536 on a trigger. With fadeout_speed 256 it loses 512 per tick and is
    // silent after 128 ticks.
    if (ch.key_off) ch.fadeout = std::max(ch.fadeout - 2 * ch.fadeout_speed, 0);
  }

  // Cleared before the effect passes, so below only a jump asked for during this tick takes
  // effect.
  jump_flag_ = 0;
  jump_order_ = kNoJumpOrder;
  jump_row_ = 0;
  current_pattern_ = song_.orders[current_order_];
  ++tick_counter_;

  if (tick_counter_ == speed_) {
    tick_counter_ = 0;
    // While a pattern delay runs, the row is not read again. Only channels whose delay trigger is
    // 0x100 (ED0) are retriggered and their voices updated.
    if (pattern_delay_ == 0) {
      ReadRowIntoChannels();
      TriggerPass(0);
      TriggerPass(1);
      for (int i = 0; i < channel_count; ++i) RowEffects(channels_[i]);
    } else {
      --pattern_delay_;
      TriggerPass(1);
      for (int i = 0; i < channel_count; ++i) {
        Channel& ch = channels_[i];
        if (ch.note_delay_trigger != 0x100) continue;
        Retrigger(ch);
        UpdateVoice(ch);
      }
    }
  } else {
    // On effect ticks, pass 1 fires notes delayed by EDx whose x equals the current tick.
    TriggerPass(1);
    for (int i = 0; i < channel_count; ++i) TickEffects(channels_[i]);
  }

  const Pattern* pattern = PatternAt(current_pattern_);
  // current_row_ was already advanced past the row just read, so reaching rows means the last row
  // has played.
  if (jump_flag_) {
    current_row_ = jump_row_;
    current_order_ = jump_order_ >= song_.length ? song_.restart_position : jump_order_;
    // A jump to an order at or before the one just played counts as the song coming back round.
    if (current_order_ <= played_order_) wrap_pending_ = 1;
  } else if ((pattern && current_row_ >= pattern->rows) ||
             (!pattern && current_row_ >= kEmptyPatternRows)) {
    NextOrder();
  }
  // Order and frame are stored before the release store of the wrap count. A reader that acquires
  // the count therefore sees frame and order values at least that recent.
  shared_order_.store(played_order_, std::memory_order_relaxed);
  shared_wrap_frame_.store(wrap_frame_, std::memory_order_relaxed);
  shared_wraps_.store(wrap_count_, std::memory_order_release);
  return 1;
}

XmPlayer::SharedPosition XmPlayer::shared_position() const {
  SharedPosition position;
  // Acquire first to pair with Tick's release. The two relaxed values may come from a later tick
  // than the count.
  position.wrap_count = shared_wraps_.load(std::memory_order_acquire);
  position.wrap_frame = shared_wrap_frame_.load(std::memory_order_relaxed);
  position.played_order = shared_order_.load(std::memory_order_relaxed);
  return position;
}

void XmPlayer::NextOrder() {
  ++current_order_;
  if (current_order_ >= song_.length) {
    current_order_ = song_.restart_position;
    // The wrap is counted when the next row is read, not here.
    wrap_pending_ = 1;
  }
  current_row_ = 0;
  current_pattern_ = song_.orders[current_order_];
}

void XmPlayer::ReadRowIntoChannels() {
  if (current_order_ >= song_.length) current_order_ = song_.restart_position;
  current_pattern_ = song_.orders[current_order_];
  if (const Pattern* pattern = PatternAt(current_pattern_)) {
    ReadRow(*pattern, current_row_, row_cells_.data());
  } else {
    row_cells_.fill(PatternCell{});
  }
  if (wrap_pending_) {
    wrap_pending_ = 0;
    // wrap_frame_ is recorded only at the first wrap, from the clock of channel 0's voice.
    if (wrap_count_++ == 0) wrap_frame_ = channel_voices[0] ? channel_voices[0]->clock : -1;
  }
  // These describe the row being read now, before current_row_ moves past it.
  played_order_ = current_order_;
  played_pattern_ = current_pattern_;
  played_row_ = current_row_;
  ++rows_read_;
  for (int i = 0; i < channel_count; ++i) {
    Channel& ch = channels_[i];
    ch.cell = row_cells_[i];
    ch.effect = ch.cell.effect >> 8;
    ch.parameter = ch.cell.effect & 0xFF;
    // For example, E5A becomes effect 229 with parameter 10.
    if (ch.effect == 14) {
      ch.effect = 224 + (ch.parameter >> 4);
      ch.parameter &= 15;
    } else if (ch.effect == 0 && ch.parameter != 0) {
      ch.effect = kEffectArpeggio;
    }
    ch.volume_byte = ch.cell.volume;
    ch.note = ch.cell.note;
    // EDx stores 0x100 + x so that only trigger pass 1 matches it; other cells store 0 and match
    // pass 0 on tick 0.
    ch.note_delay_trigger = ch.effect == kEffectNoteDelay ? 0x100 + ch.parameter : 0;
  }
  ++current_row_;
}

void XmPlayer::TriggerPass(int pass) {
  // Pass 0 on tick 0 looks for 0, which covers undelayed cells. Pass 1 on tick 3 looks for 0x103,
  // which covers ED3.
  const int due = tick_counter_ ^ (pass << 8);
  for (int i = 0; i < channel_count; ++i)
    if (channels_[i].note_delay_trigger == due) TriggerNote(channels_[i]);
}

void XmPlayer::TriggerNote(Channel& ch) {
  const int effect = ch.effect;
  const int parameter = ch.parameter;
  const int volume_byte = ch.volume_byte;
  int note = ch.note;
  // The "is it vibrato / tone portamento" tests look at the stored effect
  // numbers' low four bits, as the cells hold them.
  const int raw_effect = ch.cell.effect >> 8;
  const int previous_effect = ch.previous_cell.effect >> 8;
  // The vibrato offset is dropped when the previous row used effect 4 or 6 and this row uses
  // neither.
  if (((previous_effect & 15) == 4 || (previous_effect & 15) == 6) &&
      (raw_effect & 15) != 4 && (raw_effect & 15) != 6)
    ch.vibrato_offset = 0;
  ch.arpeggio_offset = 0;

  if (ch.glissando) {
    const bool porta_now = (raw_effect & 15) == 3 || (raw_effect & 15) == 5 || (volume_byte & 1);
    const bool porta_before = (previous_effect & 15) == 3 || (previous_effect & 15) == 5 ||
                              (ch.previous_cell.volume & 15) == 15;
    // Glissando starts from the current period when a portamento begins after a row without one.
    if (porta_now && !porta_before) ch.glissando_period = ch.period;
  }

  // K00 is treated as a key-off note.
  if (effect == kEffectKeyOff && parameter == 0) note = kKeyOffNote;
  ch.note = note;
  // A key-off acts here only without a note delay or with ED0.
  if (note == kKeyOffNote && (ch.note_delay_trigger == 0 || ch.note_delay_trigger == 0x100)) KeyOff(ch);

  const int instrument_number = ch.cell.instrument;
  if (instrument_number != 0) {
    ch.sample_index = 0;
    ch.volume_enable = 1;
    ch.instrument = &song_.instruments[instrument_number - 1];
    // A real note picks its sample through the map. Without one, sample 0 is taken only if no
    // sample has been chosen yet.
    if (ch.instrument->sample_count > 0 && (IsRealNote(note) || !ch.sample_chosen)) {
      if (IsRealNote(note)) ch.sample_index = ch.instrument->sample_map[note - 1];
      // A map entry of 16 or more keeps the previous default volume and panning.
      if (ch.sample_index < kMaxSamplesPerInstrument) {
        const InstrumentSample& s = *ch.instrument->samples[ch.sample_index];
        ch.default_volume = s.volume;
        ch.default_panning = s.panning;
      }
      ch.sample_chosen = 1;
    }
    if (!ch.sample_chosen) {
      ch.volume = 0;
      ch.panning = ch.default_panning;
    } else if (note != kKeyOffNote) {
      ch.volume = ch.default_volume;
      ch.panning = ch.default_panning;
      ch.volume_cursor.position = ch.panning_cursor.position = 0;
      ch.volume_cursor.held = ch.panning_cursor.held = 0;
      ch.fadeout = 65536;
      ch.tremolo_offset = 0;
    }
  }

  // Volume-column bytes 0xF0..0xFF also request tone portamento.
  const bool tone_portamento = effect == kEffectTonePorta || effect == kEffectTonePortaVolumeSlide ||
                               volume_byte >= 0xF0;
  if (IsRealNote(note)) {
    ch.note_index = note - 1;
    const InstrumentSample* sample = MappedSample(ch.instrument, ch.note_index);
    if (ch.instrument == nullptr || ch.instrument->empty || sample == nullptr || sample->empty) {
      HandOff(ch);
      StopChannel(ch);
      if (ch.voice) ch.voice->Stop();
    } else if (sample->relative_note + ch.note_index > 119) {
      note = 0;  // out of range: the note is dropped
      ch.note = 0;
      ch.cell.note = 0;
    } else {
      const int previous_period = ch.period;
      Trigger(ch, ch.note_index, instrument_number, ch.instrument, tone_portamento,
              effect == kEffectFinetune ? (parameter - 8) * 16 : kNoFinetuneOverride);
      // Trigger has just computed the new note's period; that period becomes the target, and the
      // slide starts from the old period.
      if (tone_portamento) {
        ch.target_period = ch.period;
        ch.period = previous_period;
      } else if (effect == kEffectSampleOffset) {
        // 910 gives offset 0x10 * 256 = 4096. A zero parameter reuses the previous offset.
        if (parameter != 0) ch.sample_offset = parameter * 256;
        if (ch.voice) ch.voice->SetPosition(uint32_t(ch.sample_offset));
      }
    }
  }

  // On portamento rows this stays on the earlier instrument, so Trigger keeps using that
  // instrument's sample map.
  if (effect != kEffectTonePorta && effect != kEffectTonePortaVolumeSlide)
    ch.tone_porta_instrument = ch.instrument;

  if (instrument_number != 0 && note != kKeyOffNote) {
    ch.volume_cursor.position = ch.panning_cursor.position = 0;
    ch.volume_cursor.held = ch.panning_cursor.held = 0;
    ch.fadeout = 65536;
    ch.autovibrato_sweep_counter = 0;
    ch.vibrato_position = 0;
    ch.tremolo_position = 0;
    ch.tremolo_offset = 0;
    ch.key_off = 0;
  }

  // Runs after the instrument defaults are applied, so whatever the volume column sets here is not
  // overwritten by them.
  VolumeColumnRow(ch);
  // Kept for the next row's vibrato and glissando comparisons.
  ch.previous_cell = ch.cell;
}

// Without portamento, this takes the mapped sample and its finetune, hands off the old sound,
// starts the voice and resets per-note state. With portamento, it only updates the finetune,
// sample index and period from tone_porta_instrument. An E5x override gives (x - 8) * 16, so E50
// gives -128 and E58 gives 0.
void XmPlayer::Trigger(Channel& ch, int note_index, int instrument_number, const Instrument* instrument,
                       bool tone_portamento, int finetune_override) {
  if (instrument == nullptr || instrument->empty) {
    StopChannel(ch);
    return;
  }
  const InstrumentSample* sample;
  if (!tone_portamento) {
    sample = MappedSample(instrument, note_index);
    if (sample == nullptr) {
      StopChannel(ch);
      return;
    }
    ch.note_index = note_index;
    ch.sample_index = instrument->sample_map[note_index];
    ch.finetune = sample->finetune;
  } else {
    const Instrument* porta = ch.tone_porta_instrument;
    if (porta == nullptr) return;
    sample = MappedSample(porta, note_index);
    if (sample == nullptr) return;
    // The finetune is read from the sample indexed before sample_index changes below.
    if (ch.sample_index < kMaxSamplesPerInstrument) ch.finetune = porta->samples[ch.sample_index]->finetune;
    ch.sample_index = porta->sample_map[note_index];
  }
  if (finetune_override != kNoFinetuneOverride) ch.finetune = finetune_override;
  ch.period = std::clamp(Period(note_index + sample->relative_note, ch.finetune), kMinPeriod, kMaxPeriod);
  if (tone_portamento) return;

  // Handed off before the voice restarts, so the old sound can go on elsewhere.
  HandOff(ch);
  ch.playing = 0;
  if (sample->empty) {
    ch.key_off = 0;
    return;
  }
  if (ch.voice) ch.voice->Start(&sample->sample);
  ch.volume = std::clamp(ch.volume, 0, 64);
  ch.sample_chosen = 1;
  ch.tremor_counter = 0;
  ch.volume_enable = 1;
  ch.vibrato_offset = 0;
  // Retrigger passes instrument number 0, which keeps the current autovibrato, envelope and
  // fadeout settings.
  if (instrument_number != 0) {
    ch.autovibrato_type = instrument->vibrato_type;
    ch.autovibrato_sweep = instrument->vibrato_sweep;
    ch.autovibrato_depth = instrument->vibrato_depth;
    ch.autovibrato_rate = instrument->vibrato_rate;
    ch.autovibrato_position = 0;
    ch.autovibrato_sweep_counter = 0;
    ch.volume_cursor = EnvelopeCursor{0, 0, -1, &instrument->volume_envelope};
    ch.panning_cursor = EnvelopeCursor{0, 0, -1, &instrument->panning_envelope};
    ch.fadeout_speed = instrument->fadeout;
  }
  if (!ch.vibrato_no_retrigger) ch.vibrato_position = 0;
  if (!ch.tremolo_no_retrigger) ch.tremolo_position = 0;
  ch.playing = 1;
  ch.key_off = 0;
}

void XmPlayer::Retrigger(Channel& ch) {
  // Nothing happens without an instrument, on note index 0, or after StopChannel.
  if (ch.instrument == nullptr || ch.note_index == 0 || !ch.retriggerable) return;
  ch.volume_enable = 1;
  Trigger(ch, ch.note_index, 0, ch.instrument, false, kNoFinetuneOverride);
  ch.autovibrato_position = 0;
  ch.autovibrato_sweep_counter = 0;
  ch.volume_cursor.position = ch.panning_cursor.position = 0;
  ch.volume_cursor.held = ch.panning_cursor.held = 0;
  ch.vibrato_position = 0;
  ch.tremolo_position = 0;
  ch.fadeout = 65536;
}

// A replaced note goes on sounding on a spare voice while the mixer's ramp
// brings it to silence, so cutting it does not click.
void XmPlayer::HandOff(Channel& ch) {
  audio::WaveOutDevice* owner = device.load(std::memory_order_acquire);
  if (owner == nullptr || owner->mixer() == nullptr || !owner->mixer()->IsRampEnabled()) return;
  if (!ch.playing || ch.voice == nullptr || ch.voice->sample == nullptr || ch.volume == 0) return;
  // Claimed first, so that a source being attached meanwhile cannot take it.
  audio::Voice* spare = owner->ClaimVoice(audio::VoiceState::Free, audio::VoiceState::FadingOut);
  if (spare == nullptr) return;
  // Brings the voice up to date before it is copied.
  UpdateVoice(ch);
  spare->CopyPlayback(*ch.voice);
  spare->volume = 0;
}

void XmPlayer::KeyOff(Channel& ch) {
  ch.key_off = 1;
  const Envelope* envelope = ch.volume_cursor.envelope;
  // Without a volume envelope the note is cut at once. With one, key_off releases the sustain and
  // starts the fadeout in Tick.
  if (envelope == nullptr || !envelope->enabled) ch.volume = 0;
}

void XmPlayer::StopChannel(Channel& ch) {
  ch.playing = 0;
  ch.retriggerable = 0;
}

void XmPlayer::StepAutovibrato(Channel& ch) {
  // Waveform types: 0 is the sine table, 1 is a square (-64 for p below 128, else +64), 2 and 3
  // are ramps, and any other type is flat.
  const int p = ch.autovibrato_position & 255;
  int value;
  switch (ch.autovibrato_type) {
    case 0: value = AutovibratoSine()[p]; break;
    case 1: value = (p & 128) - 64; break;
    case 2: value = (((p >> 1) - 64) & 127) - 64; break;
    case 3: value = ((-64 - (p >> 1)) & 127) - 64; break;
    default: value = 0; break;
  }
  if (ch.autovibrato_sweep != 0) {
    // With sweep 4, the depth grows over successive ticks from 0 to 1/4, 2/4, 3/4 and then full.
    value = value * ch.autovibrato_sweep_counter / ch.autovibrato_sweep;
    if (ch.autovibrato_sweep_counter < ch.autovibrato_sweep) ++ch.autovibrato_sweep_counter;
  }
  ch.autovibrato_offset = ch.autovibrato_depth * value / 64;
  // p is masked to 0..255 on the next step, so the position wraps.
  ch.autovibrato_position = p + ch.autovibrato_rate;
}

void XmPlayer::UpdateVoice(Channel& ch) {
  int period = ch.period + ch.autovibrato_offset + ch.arpeggio_offset;
  // While an arpeggio offset applies, vibrato is left out.
  if (ch.arpeggio_offset == 0) period += ch.vibrato_offset;
  // Amiga frequencies divide by the period; keep it positive.
  if (!linear()) period = std::max(period, 1);
  const int kind = 1 + int(linear());
  // The frequency is recomputed only when the period or the frequency mode changes. kind is 1 for
  // Amiga and 2 for linear.
  if (period != ch.frequency_period || kind != ch.frequency_kind) {
    ch.frequency = PeriodToFrequency(period, linear());
    ch.frequency_period = period;
    ch.frequency_kind = kind;
  }
  const float frequency = ch.frequency;

  const int p = ch.panning;
  // Both finals are limited to the voice's ranges (a global volume above 64
  // from Gxx would otherwise take the volume past 256).
  const int panning =
      std::clamp(p + ((ch.panning_cursor.Value(32) - 32) * (128 - std::abs(p - 128))) / 32, 0, 256);

  const int v = std::clamp(ch.volume + ch.tremolo_offset, 0, 64);
  // At full levels (envelope 64, volume 64, global 256), a is 65536. b is then 256 * 256 / 256 =
  // 256, and a master_volume of 32 keeps 256.
  const int a = (ch.volume_cursor.Value(64) * v * 4) / 64 * global_volume_;
  const int b = ((ch.fadeout / 256) * (a / 256)) / 256;
  const int volume = std::clamp((b * ch.volume_enable * master_volume) / 32, 0, 256);

  // The frequency cache is updated even when the channel has no voice.
  if (ch.voice == nullptr) return;
  ch.voice->SetFrequency(frequency);
  ch.voice->SetVolume(volume);
  ch.voice->SetPanning(panning);
}

}  // namespace music
