// The loaders' shared reader: byte orders, strings, nested ranges, and the
// first failure kept with its file offset.
#include <gtest/gtest.h>

#include <vector>

#include "resources/byte_reader.h"

namespace {

using resources::ByteReader;

// Worked: 12 34 reads as 0x3412 little-endian and 0x1234 big-endian; 3F 80 00 00 big-endian is the
// float 1.0, and 00 00 C0 BF little-endian is 0xBFC00000, which is -1.5.
TEST(ByteReader, ReadsBothByteOrdersAndFloats) {
  const std::vector<uint8_t> bytes = {0x12, 0x34, 0x12, 0x34, 0x01, 0x02, 0x03, 0x04,
                                      0x01, 0x02, 0x03, 0x04, 0x3F, 0x80, 0x00, 0x00,
                                      0x00, 0x00, 0xC0, 0xBF, 0xAB};
  ByteReader in(bytes);
  EXPECT_EQ(in.U16LE(), 0x3412);
  EXPECT_EQ(in.U16BE(), 0x1234);
  EXPECT_EQ(in.U32LE(), 0x04030201u);
  EXPECT_EQ(in.U32BE(), 0x01020304u);
  EXPECT_EQ(in.F32BE(), 1.0f);
  EXPECT_EQ(in.F32LE(), -1.5f);
  EXPECT_EQ(in.U8(), 0xAB);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_FALSE(in.failed());
}

TEST(ByteReader, StringsStopAtTheirNulAndRespectTheLimit) {
  const std::vector<uint8_t> bytes = {'a', 'b', 0, 'x', 'y', 'z', 0, 'q', 'r', 's', 't'};
  ByteReader in(bytes);
  // FixedString consumes its whole 3-byte field wherever the NUL falls, while String consumes up
  // to and including its NUL, which puts the position at 3 + 4 = 7.
  EXPECT_EQ(in.FixedString(3), "ab");  // the NUL ends the text, the field is 3 bytes
  EXPECT_EQ(in.String(4), "xyz");      // "xyz\0" just fits the limit
  EXPECT_EQ(in.position(), 7u);
  ByteReader tight(bytes);
  tight.Skip(3);
  // From offset 3 the NUL is the fourth byte, so a limit of 3 misses it: the read fails, returns
  // an empty string and names the field, offset and limit.
  EXPECT_EQ(tight.String(3, "name"), "");
  EXPECT_EQ(tight.error(), "name at offset 3: expected a NUL within 3 bytes, found none in 3");
  ByteReader unterminated(bytes);
  unterminated.Skip(7);
  EXPECT_EQ(unterminated.String(100), "");
  EXPECT_TRUE(unterminated.failed());
}

TEST(ByteReader, FirstBadReadIsKeptAndLaterReadsYieldZeros) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  ByteReader in(bytes);
  in.Skip(3);
  // At offset 3 only 2 of the 4 bytes remain, so the read yields 0 and records this first error.
  EXPECT_EQ(in.U32LE("size"), 0u);
  EXPECT_TRUE(in.failed());
  EXPECT_EQ(in.error(), "size at offset 3: expected 4 bytes, found 2 before the end");
  EXPECT_EQ(in.error_offset(), 3u);
  // Once the reader has failed, every read returns zero and the first message and offset stay as
  // they were.
  EXPECT_EQ(in.U8("flags"), 0);  // would fit, but the reader has failed
  EXPECT_EQ(in.error_offset(), 3u);
  EXPECT_FALSE(in.Has(0));
  EXPECT_FALSE(in.Refuse("later", "x", "y"));
  EXPECT_EQ(in.error(), "size at offset 3: expected 4 bytes, found 2 before the end");

  ByteReader seek(bytes);
  // Seeking past the 5 bytes fails and leaves the position at the end.
  seek.Seek(6);
  EXPECT_TRUE(seek.failed());
  EXPECT_EQ(seek.position(), 5u);
}

TEST(ByteReader, SubRangesReportFileOffsetsAndStopAtTheirEnd) {
  const std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'L', 'W', 'O', 'B', 9};
  ByteReader file(bytes);
  file.Skip(4);
  const uint32_t length = file.U32BE();
  // Sub takes bytes 8 to 11 and moves the file reader to 12; the chunk keeps its base, so its
  // errors give file offsets.
  ByteReader chunk = file.Sub(length, "FORM chunk");
  EXPECT_EQ(file.position(), 12u);
  EXPECT_EQ(chunk.FileOffset(), 8u);
  EXPECT_EQ(chunk.U32BE(), 0x4C574F42u);
  EXPECT_EQ(chunk.U8("tag"), 0);  // the chunk ends before the file does
  EXPECT_EQ(chunk.error(), "tag at offset 12: expected 1 bytes, found 0 before the end");
  EXPECT_FALSE(file.failed());

  // Only 1 byte is left, so the failure marks both readers with the same message.
  ByteReader too_long = file.Sub(2, "FORM chunk");
  EXPECT_TRUE(too_long.failed());
  EXPECT_TRUE(file.failed());
  EXPECT_EQ(too_long.error(), file.error());
  EXPECT_EQ(file.error(), "FORM chunk at offset 12: expected 2 bytes, found 1 before the end");
}

TEST(ByteReader, RefusalsShareOneWording) {
  const std::vector<uint8_t> bytes(10, 0);
  // The second argument is a base added to positions: after Skip(2) the message reports offset
  // 102.
  ByteReader in(bytes, 100);
  in.Skip(2);
  EXPECT_FALSE(in.Refuse("channel count", "1..32", "33"));
  EXPECT_EQ(in.error(), "channel count at offset 102: expected 1..32, found 33");
  EXPECT_EQ(resources::Refusal("BPM", 78, "1..255", "0"), "BPM at offset 78: expected 1..255, found 0");
}

}  // namespace
