/*
 * Fills the XM records from a ByteReader field by field, in file order. The module and instrument
 * headers are each read in two calls, and the caller places the reader at the first field of each
 * call. The labelled reads pass the record's name to ByteReader. ReadModuleFields and
 * ReadInstrumentSampleFields read unlabelled from readers that the caller has already limited to
 * the record's recorded size.
 */
#include "music/xm_format.h"

#include <algorithm>
#include <cstring>

namespace music::xm {

using resources::ByteReader;

void ReadModuleStart(ByteReader& in, ModuleHeader& h) {
  // If Take yields no pointer, the signature bytes keep their initial value.
  if (const uint8_t* id = in.Take(kSignatureLength, "module header"))
    std::memcpy(h.signature.data(), id, kSignatureLength);
  h.name = in.FixedString(20, "module header");
  h.marker = in.U8("module header");
  h.tracker_name = in.FixedString(20, "module header");
  h.version = in.U16LE("module header");
  h.header_size = in.U32LE("module header");
}

void ReadModuleFields(ByteReader& in, ModuleHeader& h) {
  // The reader starts at file offset 60, so position 4 is offset 64. This skips header_size, which
  // ReadModuleStart has already read.
  in.Seek(ModuleHeader::kSongLengthAt - ModuleHeader::kHeaderSizeAt);
  h.song_length = in.U16LE();
  h.restart_position = in.U16LE();
  h.channel_count = in.U16LE();
  h.pattern_count = in.U16LE();
  h.instrument_count = in.U16LE();
  h.flags = in.U16LE();
  h.speed = in.U16LE();
  h.bpm = in.U16LE();
  // Orders that the file does not store read as 0.
  h.orders.fill(0);
  // Short headers hold only the orders that are used.
  const size_t stored = std::min(in.remaining(), ModuleHeader::kOrderTableSize);
  if (const uint8_t* orders = in.Take(stored, "order table"))
    std::memcpy(h.orders.data(), orders, stored);
}

void ReadPatternHeader(ByteReader& in, PatternHeader& h) {
  h.header_size = in.U32LE("pattern header");
  h.packing = in.U8("pattern header");
  h.rows = in.U16LE("pattern header");
  h.packed_size = in.U16LE("pattern header");
}

void ReadInstrumentStart(ByteReader& in, InstrumentHeader& h) {
  h.header_size = in.U32LE("instrument header");
  h.name = in.FixedString(22, "instrument header");
  h.type = in.U8("instrument header");
  h.sample_count = in.U16LE("instrument header");
}

void ReadInstrumentSampleFields(ByteReader& in, InstrumentHeader& h) {
  h.sample_header_size = in.U32LE();
  if (const uint8_t* map = in.Take(h.sample_map.size()))
    std::memcpy(h.sample_map.data(), map, h.sample_map.size());
  // Each envelope stores 24 words (12 tick/value pairs). Volume starts at 129 and panning at 177,
  // ending at 225.
  for (uint16_t& value : h.volume.points) value = in.U16LE();
  for (uint16_t& value : h.panning.points) value = in.U16LE();
  h.volume.point_count = in.U8();
  h.panning.point_count = in.U8();
  // Sustain and loop points are grouped per envelope: volume at 227..229, then panning at
  // 230..232.
  for (EnvelopeFields* e : {&h.volume, &h.panning}) {
    e->sustain_point = in.U8();
    e->loop_start_point = in.U8();
    e->loop_end_point = in.U8();
  }
  h.volume.type = in.U8();
  h.panning.type = in.U8();
  h.vibrato_type = in.U8();
  h.vibrato_sweep = in.U8();
  h.vibrato_depth = in.U8();
  h.vibrato_rate = in.U8();
  h.fadeout = in.U16LE();
}

void ReadSampleHeader(ByteReader& in, SampleHeader& h) {
  h.length = in.U32LE("sample header");
  h.loop_start = in.U32LE("sample header");
  h.loop_length = in.U32LE("sample header");
  h.volume = in.U8("sample header");
  // Finetune and relative note are signed bytes, so a stored 0xFF reads as -1.
  h.finetune = int8_t(in.U8("sample header"));
  h.type = in.U8("sample header");
  h.panning = in.U8("sample header");
  h.relative_note = int8_t(in.U8("sample header"));
  h.reserved = in.U8("sample header");
  h.name = in.FixedString(22, "sample header");
}

}  // namespace music::xm
