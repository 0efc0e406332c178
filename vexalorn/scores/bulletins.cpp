/*
 * Builds the two score bulletins in one pass and writes them out. BulletinWriter appends every
 * piece to both texts at once, so the ANSI and plain files always carry the same characters in the
 * same places and differ only by their colour sequences. BuildBulletins lays out the heading, the
 * two champion lines, the column titles and up to ten ranked players, taking their order from
 * RankOrder. WriteBulletins reads the champion file and the best players, builds both texts and
 * then replaces each file.
 */
#include "vexalorn/scores/bulletins.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/cp437.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/text_helpers.h"
#include "vexalorn/scores/ranking.h"
#include "vexalorn/scores/record_fields.h"
#include "vexalorn/scores/score_card.h"

namespace vl {
namespace {

constexpr std::size_t kBulletinRanks = 10;

constexpr std::string_view kWhite = "\x1b[1;37m";
constexpr std::string_view kBlue = "\x1b[0;34m";
constexpr std::string_view kYellow = "\x1b[1;33m";
constexpr std::string_view kRed = "\x1b[1;31m";
constexpr std::string_view kCyan = "\x1b[1;36m";
constexpr std::string_view kDarkRed = "\x1b[0;31m";
constexpr std::string_view kCrLf = "\r\n";

// Writes every piece to both files, its colour sequence only to the ANSI one.
class BulletinWriter {
 public:
  // The colour goes only into the ANSI text, so an empty colour, as Plain passes, leaves both
  // texts identical for that piece.
  void Piece(std::string_view colour, std::string_view text) {
    texts_.ansi.append(colour).append(text);
    texts_.plain.append(text);
  }
  void Plain(std::string_view text) { Piece("", text); }
  void EndLine() { Plain(kCrLf); }
  void Line(std::string_view colour, std::string_view text) {
    Piece(colour, text);
    EndLine();
  }
  // A reference to the texts themselves, so callers can append raw bytes that must differ between
  // the two files, such as the opening screen clear and the closing reset.
  BulletinTexts& texts() { return texts_; }

 private:
  BulletinTexts texts_;
};

void ChampionLine(BulletinWriter& out, std::string_view label, const std::string& stored_name,
                  std::int32_t score, int fixed_words) {
  const std::string name = ShownName(stored_name);
  const std::string score_text = krv::FormatThousands(std::to_string(score));
  // The leading spaces go through Plain so both files get the same indent; ChampionLineColumn
  // works it out from the shown name, the formatted score and the label's fixed word count.
  out.Plain(std::string(static_cast<std::size_t>(ChampionLineColumn(name, score_text, fixed_words)), ' '));
  out.Piece(kYellow, label);
  out.Piece(kRed, "is ");
  out.Piece(kCyan, name);
  out.Piece(kRed, " with ");
  out.Piece(kCyan, score_text);
  out.EndLine();
}

void RankLine(BulletinWriter& out, std::size_t rank, const PlayerRecord& player) {
  out.Piece(kWhite, "  " + krv::RightAlign(std::to_string(rank), 2) + ". ");
  // Control characters in the stored name are replaced before padding to 21 columns, so the
  // columns after it stay aligned.
  out.Piece(kCyan, record_fields::Padded(krv::WithControlsReplaced(player.PlayerName), 21));
  out.Piece(kWhite, krv::RightAlign(krv::FormatThousands(std::to_string(player.ScoreTotal)), 13));
  out.Piece(kDarkRed, "    " + player.LastPlayed);
  out.Piece(kYellow, krv::RightAlign(std::to_string(player.DaysPlayed), 6));
  out.Piece(kWhite, krv::RightAlign(std::to_string(player.HandsWon), 8));
  out.Piece(kWhite, krv::RightAlign(std::to_string(player.FreeHandsWon), 8));
  out.EndLine();
}

}  // namespace

BulletinTexts BuildBulletins(const ChampionRecord& champion, const std::vector<PlayerRecord>& players) {
  BulletinWriter out;
  // Each file opens with its own way of starting a fresh page: an ANSI erase-screen sequence in
  // one, a form feed in the other.
  out.texts().ansi.append("\x1b[2J").append(kCrLf);
  out.texts().plain.append("\x0c").append(kCrLf);
  out.Line(kWhite, std::string(28, ' ') + "- Vexa-Lorn Score Card -");
  out.Line(kBlue, std::string(78, '\xdf'));
  ChampionLine(out, "All Time Champion ", champion.AllTimeName, champion.AllTimeScore, kAllTimeWords);
  out.Line(kBlue, std::string(5, ' ') + std::string(70, '\xc4'));
  ChampionLine(out, "Last Months Champion ", champion.LastChampName, champion.LastChampScore, kLastMonthWords);
  out.Line(kBlue, std::string(78, '\xcd'));
  out.Line(kYellow, "  Rank       Players              Total        Last      Days    Hands   Free ");
  out.Line(kYellow, "   ##         Name                Score       Played    Played    Won    Hands");
  out.Line(kBlue, std::string(78, '\xcd'));

  const std::vector<std::size_t> order = RankOrder(players);
  // With fewer than ten players only that many rank lines appear; with none, only the heading and
  // frame are written.
  const std::size_t shown = std::min(order.size(), kBulletinRanks);
  // Ranks are numbered from 1, so rank r shows the player at order[r - 1], for example rank 1 at
  // order[0].
  for (std::size_t rank = 1; rank <= shown; ++rank) RankLine(out, rank, players[order[rank - 1]]);

  out.Line(kBlue, std::string(78, '\xdf'));
  // Attributes are reset at the end of the ANSI file only, so whatever the BBS prints next is not
  // left in this file's last colour.
  out.texts().ansi.append("\x1b[0m").append(kCrLf);
  return out.texts();
}

void WriteBulletins() {
  // Both paths are needed; if either is empty, neither file is written.
  if (krv::door.AnsiBulletinPath.empty() || krv::door.AsciiBulletinPath.empty()) return;
  // Before the first maintenance there is no champion file, and nothing to
  // report yet; opening it here would leave an empty one behind. A damaged
  // one is mended by the next start.
  if (!krv::FileExists(ChampionFileName())) return;
  const std::optional<ChampionRecord> champion = ReadChampionFile();
  // A champion file too short to hold its record also leaves both bulletins unwritten.
  if (!champion) return;
  // The top ten are kept while the file is read; the rest is never ranked.
  const BulletinTexts texts = BuildBulletins(*champion, ReadBestPlayers(kBulletinRanks));
  // Each file is replaced whole, so a BBS showing it meanwhile never shows
  // half of one.
  krv::ReplaceFileContents(krv::door.AnsiBulletinPath, texts.ansi, krv::Share::kPlain);
  krv::ReplaceFileContents(krv::door.AsciiBulletinPath, texts.plain, krv::Share::kPlain);
}

}  // namespace vl
