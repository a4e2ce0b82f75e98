// Replay state of one song channel.
#pragma once

#include <cstdint>

#include "music/xm_module.h"

namespace audio {
struct Voice;
}

namespace music {

// Where a channel stands in one of its instrument's envelopes.
struct EnvelopeCursor {
  int position = 0;                  // ticks
  int held = 0;                      // 1 while parked on the sustain point
  int value = -1;                    // last value, -1 none
  const Envelope* envelope = nullptr;

  // One tick forward; key_off releases the sustain point.
  void Advance(bool key_off);
  // The envelope's value at the position, or fallback when there is none.
  int Value(int fallback) const;
};

struct Channel {
  int index = 0;
  audio::Voice* voice = nullptr;

  int volume = 0;    // 0..64
  int panning = 128; // 0..256
  int note_delay_trigger = 0;  // 0, or 0x100 + x for EDx
  int effect = 0;              // expanded: E1x..EFx are 225..239, arpeggio 255
  int parameter = 0;
  int volume_byte = 0;
  int note = 0;                // the row's note
  int default_volume = 0;
  int default_panning = 128;
  int note_index = 0;          // 0-based
  int sample_index = 0;
  int sample_chosen = 0;
  int playing = 0;
  int finetune = 0;
  int period = 100;            // 10..10000

  // Effect memories.
  int porta_up_speed = 0;
  int porta_down_speed = 0;
  int tone_porta_speed = 0;
  int fine_porta_up = 0;
  int fine_porta_down = 0;
  int extra_fine_up = 0;
  int extra_fine_down = 0;
  int fine_volume_up = 0;
  int fine_volume_down = 0;
  int sample_offset = 0;       // frames
  int volume_slide = 0;
  int tone_porta_volume_slide = 0;
  int vibrato_volume_slide = 0;
  int global_volume_slide = 0;
  int panning_slide = 0;

  int target_period = 0;
  int glissando = 0;
  int glissando_period = 0;    // the shadow period that glissando snaps

  int vibrato_speed = 0, vibrato_depth = 0, vibrato_waveform = 0, vibrato_no_retrigger = 0;
  int vibrato_position = 0, vibrato_offset = 0;
  int tremolo_speed = 0, tremolo_depth = 0, tremolo_waveform = 0, tremolo_no_retrigger = 0;
  int tremolo_position = 0, tremolo_offset = 0;
  int arpeggio_counter = 0, arpeggio_x = 0, arpeggio_y = 0, arpeggio_offset = 0;
  int loop_start_row = 0, loop_counter = 0;

  int fadeout = 65536;         // 0..65536
  int fadeout_speed = 0;
  int key_off = 0;

  int autovibrato_type = 0, autovibrato_sweep = 0, autovibrato_depth = 0, autovibrato_rate = 0;
  int autovibrato_position = 0, autovibrato_sweep_counter = 0, autovibrato_offset = 0;

  int tremor_on_ticks = 0, tremor_off_ticks = 0, tremor_counter = 0;
  int volume_enable = 1;       // 0 while tremor silences the channel
  int retriggerable = 1;

  int retrig_interval = 0, retrig_volume_change = 0, retrig_counter = 0;
  int retrigger_countdown = 0; // E9x

  const Instrument* instrument = nullptr;             // current
  const Instrument* tone_porta_instrument = nullptr;  // kept for tone portamento
  PatternCell cell;
  PatternCell previous_cell;

  EnvelopeCursor volume_cursor;
  EnvelopeCursor panning_cursor;

  // The frequency of the last period the voice was given, for the ticks that
  // leave the period as it was (most of them); kind 0 = none yet, else
  // 1 + linear.
  int frequency_period = 0;
  int frequency_kind = 0;
  float frequency = 0.0f;
};

}  // namespace music
