// The music player: a loaded XM song and its replay state.
//
// The audio thread drives it through the MusicSource operations (Tick once
// per tick, mixing the channel voices between ticks); the main thread asks
// SyncReached, which the base answers from the events that Wxx posts. The
// song and replay state belong to the audio thread once the player is
// attached; only the sync queue is shared.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "audio/music_source.h"
#include "music/channel.h"
#include "music/periods.h"
#include "music/xm_module.h"

namespace music {

class XmPlayer : public audio::MusicSource {
 public:
  XmPlayer();

  // MusicSource operations.
  int Load(const uint8_t* data, int32_t size) override;
  int LoadFile(const char* path) override;
  int IsLoaded() override;
  int Tick() override;
  int ResetChannels() override;
  int Restart() override;
  float GetTickRate() override;

  // Why the latest Load refused its module.
  const std::string& LoadError() const { return load_error_; }

  // Read access for tools and tests.
  const Song& song() const { return song_; }
  const Channel& channel(int i) const { return channels_[i]; }
  int current_order() const { return current_order_; }
  int current_row() const { return current_row_; }
  int current_pattern() const { return current_pattern_; }
  int tick_counter() const { return tick_counter_; }
  int speed() const { return speed_; }
  int bpm() const { return bpm_; }
  int global_volume() const { return global_volume_; }
  // Where the row being played came from (-1 before the first row).
  int played_order() const { return played_order_; }
  int played_pattern() const { return played_pattern_; }
  int played_row() const { return played_row_; }
  // Rows read since loading (a row repeated by a pattern delay is read once).
  int rows_read() const { return rows_read_; }
  // How often the song has come back round (wrapped past its last order or
  // jumped back), and the device frame at which the row after the first wrap
  // began (the clock of channel 0's voice; -1 without one).
  int wrap_count() const { return wrap_count_; }
  int64_t wrap_frame() const { return wrap_frame_; }

  // The same three values as the latest tick left them, for a thread other
  // than the one that ticks (a player attached to a running device belongs
  // to the audio thread): each tick hands them over atomically.
  struct SharedPosition {
    int played_order = -1;
    int wrap_count = 0;
    int64_t wrap_frame = -1;
  };
  SharedPosition shared_position() const;

 private:
  static constexpr int kNoFinetuneOverride = 0x7FFFFFFF;

  // Row reading and triggers.
  void ReadRowIntoChannels();
  void TriggerPass(int pass);
  void TriggerNote(Channel& ch);
  void Trigger(Channel& ch, int note_index, int instrument_number, const Instrument* instrument,
               bool tone_portamento, int finetune_override);
  void Retrigger(Channel& ch);
  void HandOff(Channel& ch);
  void KeyOff(Channel& ch);
  void StopChannel(Channel& ch);
  void ResetChannel(Channel& ch);
  void StepAutovibrato(Channel& ch);
  void UpdateVoice(Channel& ch);
  void NextOrder();

  // Effects.
  void RowEffects(Channel& ch);
  void TickEffects(Channel& ch);
  void VolumeColumnRow(Channel& ch);
  void VolumeColumnTick(Channel& ch);
  void TonePortamento(Channel& ch);
  int SnapToSemitone(const Channel& ch, int period) const;
  void ArpeggioStep(Channel& ch);
  void Vibrato(Channel& ch);
  void Tremolo(Channel& ch);
  void MultiRetrigStep(Channel& ch);
  void TremorStep(Channel& ch);

  int Period(int note_index, int finetune) const { return NoteToPeriod(note_index, finetune, linear()); }
  bool linear() const { return frequency_mode_ == 0; }
  const Pattern* PatternAt(int number) const {
    return number < song_.pattern_count ? &song_.patterns[number] : nullptr;
  }

  Song song_;
  bool loaded_ = false;
  std::string load_error_;
  std::array<Channel, kMaxChannels> channels_;
  std::array<PatternCell, kMaxChannels> row_cells_{};

  int current_order_ = 0;
  int current_row_ = 0;
  int tick_counter_ = 0;
  int speed_ = 6;
  int bpm_ = 125;
  int pattern_delay_ = 0;
  int jump_flag_ = 0;
  int jump_order_ = 4095;
  int jump_row_ = 0;
  int current_pattern_ = 0;
  int global_volume_ = 256;
  int frequency_mode_ = 0;  // 0 linear, 1 Amiga
  float tick_rate_ = 50.0f;
  int played_order_ = -1;
  int played_pattern_ = -1;
  int played_row_ = -1;
  int rows_read_ = 0;
  int wrap_pending_ = 0;
  int wrap_count_ = 0;
  int64_t wrap_frame_ = -1;
  int semitone_step_ = -64;
  std::atomic<int32_t> shared_order_{-1};
  std::atomic<int32_t> shared_wraps_{0};
  std::atomic<int64_t> shared_wrap_frame_{-1};
  NearestNoteTable nearest_note_;
};

}  // namespace music
