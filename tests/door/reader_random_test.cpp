// Random and half-random files through the configuration and drop-file
// readers (the same properties the fuzz targets check).
#include <gtest/gtest.h>

#include <random>

#include "support/door/door_fixture.h"
#include "tests/fuzz/reader_properties.h"

namespace {

// Draws every file from one seeded std::mt19937, so a given seed gives the same sequence of cases
// on every run and a failing case number can be replayed.
class RandomFiles {
 public:
  explicit RandomFiles(unsigned seed) : rng_(seed) {}

  std::string Bytes(std::size_t max) {
    // The length is picked from 0 to max inclusive, so an empty file is one of the outcomes; each
    // byte takes any of the 256 values, NUL included.
    std::string out(Pick(max + 1), '\0');
    for (char& ch : out) ch = static_cast<char>(Pick(256));
    return out;
  }

  // Lines drawn from words that mean something to the readers, mixed with
  // junk, joined by any of the line ends.
  std::string Lines(const std::vector<std::string>& words, std::size_t max_lines) {
    // CRLF is listed twice, so it is picked half the time and bare LF and bare CR a quarter each.
    static const char* const kEnds[] = {"\r\n", "\n", "\r", "\r\n"};
    std::string out;
    for (std::size_t n = Pick(max_lines + 1); n > 0; --n) {
      // One line in four is up to 12 random bytes instead of a word, and one in twenty also gets a
      // NUL before its line end.
      out += Pick(4) == 0 ? Bytes(12) : words[Pick(words.size())];
      if (Pick(20) == 0) out.push_back('\0');
      out += kEnds[Pick(4)];
    }
    return out;
  }

  // Uniform over 0 to n - 1; callers pass n of at least 1, since n = 0 would wrap n - 1 to the
  // largest size_t.
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

 private:
  std::mt19937 rng_;
};

const std::vector<std::string> kConfigWords = {
    "", "0", "1", " y ", "Y", "N", "2/3", "10", "1016/4", "/", "DOOR.SYS", "door.sys",
    "CALLINFO.BBS", "DORINFO1.DEF", "SFDOORS.DAT", "DOOR32.SYS", "./", "LOG", "3", "-2", "45", "9",
    "2.5"};
const std::vector<std::string> kDropWords = {
    "", "COM0:", "COM1:", "COM0", "GR", "GR ", "COLOR", "TRUE", "LOCAL", "0", "1", "2", " 2 ", "3",
    "5", "9", "2400 BAUD,N,8,1", "2400", "57600", "32699", "-5", "2147483648", "  ann lee  ", "Sam"};

class ReaderRandomTest : public DoorTest {};

TEST_F(ReaderRandomTest, ConfigurationReaderKeepsItsPromises) {
  RandomFiles random(20261212);
  for (int i = 0; i < 400; ++i) {
    // Every fifth configuration and every third drop file are raw bytes, and the last argument
    // alternates between true and false; an empty result means every property held.
    std::string config = i % 5 == 0 ? random.Bytes(300) : random.Lines(kConfigWords, 16);
    std::string drop = i % 3 == 0 ? random.Bytes(200) : random.Lines(kDropWords, 40);
    std::string broken = reader_properties::CheckConfigurationReader(config, drop, i % 2 == 0);
    ASSERT_EQ(broken, "") << "case " << i;
  }
}

TEST_F(ReaderRandomTest, DropFileParserKeepsItsPromises) {
  RandomFiles random(1992);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes = i % 4 == 0 ? random.Bytes(600) : random.Lines(kDropWords, 90);
    ASSERT_EQ(reader_properties::CheckDropFileParser(bytes), "") << "case " << i;
  }
}

}  // namespace
