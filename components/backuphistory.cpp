/*
 * Keeps dated copies of save files, one folder for each save under a common root. The folder name
 * is a hash of the save's canonical path, and a file in it holds the path itself to tell colliding
 * hashes apart. Keep reads the save, finds or claims its folder, adds a copy unless the newest is
 * already equal, and then prunes. The copies' names carry their times, so listing, numbering and
 * pruning work from the folders alone, with no index to keep in step.
 */
#include "components/backuphistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

#include "classes/fileutil.h"
#include "rtl/sysutils.h"
#include "sys/sys.h"

namespace {

// Bounds of what is read from the history's folders: far above what the
// history itself ever holds, so that only a folder filled by something else
// meets them.
constexpr std::size_t MaxNamesRead = 4096;
constexpr std::size_t MaxOriginSize = 64 * 1024;
constexpr std::size_t MaxSaveSize = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
// Folders tried for one save file when hashes of different paths meet.
constexpr int FolderCandidates = 8;
constexpr const char* OriginName = "origin";
constexpr const char* CopyExtension = ".dat";
constexpr std::size_t StampLength = 19;  // YYYYMMDD-HHMMSS-mmm

AnsiString Join(const AnsiString& folder, const AnsiString& name) { return folder + AnsiString(std::string(1, PathDelim)) + name; }

// 64-bit FNV-1a, as 16 hex digits.
AnsiString PathKey(const AnsiString& identity) {
  uint64_t hash = 14695981039346656037ull;
  for (const char c : identity.str()) {
    // Through unsigned char, since a signed char of 0x80 or above would set the high bits too and
    // give another key on such platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return AnsiString(text);
}

int64_t NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

AnsiString StampOf(int64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds{millis}};
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[32];
  // Fixed widths with leading zeros, as ParseStamp reads by position. The time is UTC: 0 gives
  // 19700101-000000-000.
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return AnsiString(text);
}

// The time a stamp names, or nothing when the text is no stamp.
std::optional<int64_t> ParseStamp(const std::string& text) {
  if (text.size() != StampLength || text[8] != '-' || text[15] != '-') return std::nullopt;
  // Everything but the two dashes must be a digit, so that stoi below cannot throw.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && i != 15 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
  using namespace std::chrono;
  const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(4, 2))},
                            day{static_cast<unsigned>(number(6, 2))}};
  const int h = number(9, 2), m = number(11, 2), s = number(13, 2);
  // Catches dates that have the right form but do not exist, such as 20230230.
  if (!date.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  const auto time = sys_days{date} + hours{h} + minutes{m} + seconds{s} + milliseconds{number(16, 3)};
  return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const TFolderEntry* Named(const std::vector<TFolderEntry>& names, const AnsiString& name) {
  for (const auto& entry : names)
    if (entry.Name == name) return &entry;
  return nullptr;
}

}  // namespace

TBackUpHistory::TBackUpHistory(AnsiString root) : FRoot(std::move(root)) {}

AnsiString TBackUpHistory::DefaultRoot() {
  const AnsiString state = ProgramStateFolder();
  // An empty state folder stays an empty root, which FolderOf answers with no folder and Keep with
  // an error.
  return state.IsEmpty() ? state : Join(state, "backups");
}

// Nothing is deleted here; the new bounds apply at the next Keep.
void TBackUpHistory::SetLimits(std::size_t maxCopies, uint64_t maxTotalSize) {
  FMaxCopies = maxCopies;
  FMaxTotalSize = maxTotalSize;
}

// Judges the form alone: a number of up to 9 digits, or a stamp with or without its extension.
// Whether such a copy exists is for Find to say, so "0" passes here and finds nothing there.
bool TBackUpHistory::IsEntryId(const AnsiString& id) {
  std::string text = Trim(id).str();
  if (IsDigits(text)) return text.size() <= 9;
  if (text.ends_with(CopyExtension)) text.resize(text.size() - 4);
  return ParseStamp(text).has_value();
}

AnsiString TBackUpHistory::FindFolder(const AnsiString& identity, bool create) const {
  const AnsiString key = PathKey(identity);
  const std::vector<TFolderEntry> folders = ListFolder(FRoot, MaxNamesRead);
  // A listing that reached its bound may lack names, so a folder missing from it may still exist.
  const bool complete = folders.size() < MaxNamesRead;
  // The candidates are the key itself, then key-1 to key-7.
  const auto nameOf = [&](int n) { return n == 0 ? key : key + "-" + IntToStr(n); };
  const auto originMatches = [&](const AnsiString& folder) {
    const auto text = ReadWholeFile(Join(folder, OriginName), MaxOriginSize, TFileRole::OwnFile);
    return AnsiString(std::string(text.begin(), text.end())) == identity;
  };
  // A folder whose origin names this file.
  for (int n = 0; n < FolderCandidates; ++n) {
    const TFolderEntry* seen = Named(folders, nameOf(n));
    // A name seen must be a folder. A name not seen is skipped if the listing is complete, and
    // otherwise looked for on disk.
    if (seen ? seen->Kind != TFolderEntry::TKind::Folder : complete) continue;
    const AnsiString folder = Join(FRoot, nameOf(n));
    if (Named(ListFolder(folder, MaxNamesRead), OriginName) && originMatches(folder)) return folder;
  }
  if (!create) return AnsiString();
  // Else the first free one. A folder without its origin but with copies in
  // it is left alone: whose they are is unknown.
  for (int n = 0; n < FolderCandidates; ++n) {
    const TFolderEntry* seen = Named(folders, nameOf(n));
    if (seen && seen->Kind != TFolderEntry::TKind::Folder) continue;
    const AnsiString folder = Join(FRoot, nameOf(n));
    MakePrivateFolder(folder);
    // Any content rules the folder out, even an origin alone: had that origin named this file, the
    // first loop would normally have returned the folder.
    if (!ListFolder(folder, MaxNamesRead).empty()) continue;
    TSafeFileWriter origin(Join(folder, OriginName), TFileRole::OwnFile, 0600u);
    origin.Write(identity.c_str(), static_cast<std::size_t>(identity.Length()));
    // Another process may have claimed the folder meanwhile, for this file
    // or another.
    if (origin.CommitNew() || originMatches(folder)) return folder;
  }
  throw EFCreateError("バックアップ履歴に \"" + identity + "\" のフォルダを作成できません。");
}

AnsiString TBackUpHistory::FolderOf(const AnsiString& fileName) const {
  if (FRoot.IsEmpty()) return AnsiString();
  // Keep makes its identity with CanonicalPath too; both must do the same, or copies would be kept
  // in a folder that is not found again.
  return FindFolder(CanonicalPath(fileName), false);
}

std::vector<THistoryEntry> TBackUpHistory::ListCopies(const AnsiString& folder) const {
  std::vector<THistoryEntry> copies;
  for (const auto& entry : ListFolder(folder, MaxNamesRead)) {
    if (entry.Kind != TFolderEntry::TKind::File) continue;
    std::string name = entry.Name.str();
    if (!name.ends_with(CopyExtension)) continue;
    name.resize(name.size() - 4);
    const auto time = ParseStamp(name);
    // Files whose names are no stamp are not listed as copies, so pruning does not count or delete
    // them.
    if (!time) continue;
    copies.push_back({AnsiString(name), Join(folder, entry.Name), entry.Size, *time});
  }
  // Newest first: the numbers in Find, the front() in Keep and the dropping by count all rely on
  // this order.
  std::sort(copies.begin(), copies.end(), [](const THistoryEntry& a, const THistoryEntry& b) { return a.Time > b.Time; });
  return copies;
}

std::vector<THistoryEntry> TBackUpHistory::Entries(const AnsiString& fileName) const {
  const AnsiString folder = FolderOf(fileName);
  return folder.IsEmpty() ? std::vector<THistoryEntry>() : ListCopies(folder);
}

std::optional<THistoryEntry> TBackUpHistory::Find(const AnsiString& fileName, const AnsiString& id) const {
  std::string text = Trim(id).str();
  const std::vector<THistoryEntry> copies = Entries(fileName);
  if (IsDigits(text)) {
    // Nine digits at most keep stoul within the range of unsigned long.
    if (text.size() > 9) return std::nullopt;
    const std::size_t number = static_cast<std::size_t>(std::stoul(text));
    if (number < 1 || number > copies.size()) return std::nullopt;
    // Number 1 is the newest copy, so a number can mean another copy after the next Keep; a stamp
    // stays with its copy.
    return copies[number - 1];
  }
  if (text.ends_with(CopyExtension)) text.resize(text.size() - 4);
  for (const auto& copy : copies)
    if (copy.Id == AnsiString(text)) return copy;
  return std::nullopt;
}

TBackUpHistory::TKept TBackUpHistory::Keep(const AnsiString& fileName, const AnsiString& spare) {
  if (FRoot.IsEmpty()) throw EFCreateError("バックアップ履歴を置くフォルダがありません（ホームフォルダが見つかりません）。");
  // Read before any folder is made, so that a save that cannot be read leaves no empty folder
  // behind.
  const std::vector<uint8_t> data = ReadWholeFile(fileName, MaxSaveSize, TFileRole::UserFile);
  MakePrivateFolder(FRoot);
  const AnsiString folder = FindFolder(CanonicalPath(fileName), true);
  const std::vector<THistoryEntry> copies = ListCopies(folder);

  // The size from the listing is compared first, so the newest copy is read only when it can be
  // equal. Older copies are not compared: going back to an earlier content makes a new copy.
  if (!copies.empty() && copies.front().Size == data.size()) {
    const THistoryEntry& newest = copies.front();
    if (ReadWholeFile(newest.FileName, data.size(), TFileRole::OwnFile) == data) {
      // Pruned even without a new copy, as the bounds may have changed or an earlier prune may
      // have stopped halfway.
      Prune(folder, newest.Id, spare);
      return {newest, false};
    }
  }
  // Later than every copy there, so that the newest stays first even when
  // the clock was set back.
  int64_t time = std::max(NowMillis(), copies.empty() ? std::numeric_limits<int64_t>::min() : copies.front().Time + 1);
  for (int attempt = 0; attempt < 100; ++attempt, ++time) {
    // The name is made anew from the raised time on each attempt, so the entry returned has the
    // time its name says.
    const AnsiString id = StampOf(time);
    const AnsiString path = Join(folder, id + CopyExtension);
    TSafeFileWriter writer(path, TFileRole::OwnFile, 0600u);
    writer.Reserve(data.size());
    writer.Write(data.data(), data.size());
    if (!writer.CommitNew()) continue;  // that name is taken: the next millisecond
    Prune(folder, id, spare);
    return {{id, path, data.size(), time}, true};
  }
  throw EFCreateError("バックアップ履歴のフォルダ \"" + folder + "\" にコピーを作成できません。");
}

void TBackUpHistory::Prune(const AnsiString& folder, const AnsiString& keep, const AnsiString& spare) const {
  // The copy is made: trouble on the way only leaves more copies, which the
  // next write tries to drop again.
  try {
    DropBeyondBounds(folder, keep, spare);
  } catch (const Exception&) {
  }
}

void TBackUpHistory::DropBeyondBounds(const AnsiString& folder, const AnsiString& keep, const AnsiString& spare) const {
  // The folder is compared as well, because copies of different saves can have the same stamp. An
  // empty spare protects nothing.
  const auto kept = [&](const AnsiString& copyFolder, const THistoryEntry& copy) {
    return copyFolder == folder && (copy.Id == keep || (!spare.IsEmpty() && copy.Id == spare));
  };
  std::vector<THistoryEntry> own = ListCopies(folder);
  // Index FMaxCopies is the first copy too many: with a bound of 3 and 5 copies, 3 and 4 go, the
  // two oldest. A protected copy among them stays, so the count can remain above the bound.
  for (std::size_t i = FMaxCopies; i < own.size(); ++i)
    if (!kept(folder, own[i])) sys::DeleteFileA(own[i].FileName.c_str());

  struct TCopy {
    AnsiString Folder;
    THistoryEntry Entry;
  };
  std::vector<TCopy> all;
  uint64_t total = 0;
  // Lists all folders afresh, this one included, so that the copies just deleted are not in the
  // total.
  for (const auto& entry : ListFolder(FRoot, MaxNamesRead)) {
    if (entry.Kind != TFolderEntry::TKind::Folder) continue;
    const AnsiString other = Join(FRoot, entry.Name);
    std::vector<THistoryEntry> copies;
    try {
      copies = ListCopies(other);
    } catch (const EStreamError&) {
      continue;  // unreadable: neither counted nor touched
    }
    for (auto& copy : copies) {
      total += copy.Size;
      all.push_back({other, std::move(copy)});
    }
  }
  if (total <= FMaxTotalSize) return;
  // Oldest first across all saves, so a write to one save can drop copies of another.
  std::sort(all.begin(), all.end(), [](const TCopy& a, const TCopy& b) { return a.Entry.Time < b.Entry.Time; });
  std::vector<AnsiString> emptied;
  for (const auto& copy : all) {
    if (total <= FMaxTotalSize) break;
    // A copy that is protected or cannot be deleted still counts, and the next older one goes
    // instead. With a bound of 100 and copies of 40, 50 and 30, dropping the 40 leaves 80 and ends
    // the loop.
    if (kept(copy.Folder, copy.Entry) || !sys::DeleteFileA(copy.Entry.FileName.c_str())) continue;
    total -= copy.Entry.Size;
    // Notes that a copy went, not that the folder is empty. The folder being written to is left
    // out, as it holds the copy just kept.
    if (copy.Folder != folder) emptied.push_back(copy.Folder);
  }
  // The folders of other saves whose last copy went, with their origin.
  for (const auto& other : emptied) {
    const std::vector<TFolderEntry> names = ListFolder(other, MaxNamesRead);
    // The origin goes only when it is the last name there; without it, remaining copies could no
    // longer be matched to their save.
    if (names.size() == 1 && names[0].Name == OriginName && sys::DeleteFileA(Join(other, OriginName).c_str()))
      RemoveEmptyFolder(other);
  }
}
