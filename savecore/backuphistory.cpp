#include "savecore/backuphistory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "classes/file.h"
#include "classes/folder.h"
#include "classes/path.h"
#include "classes/replacement.h"
#include "rtl/sysutils.h"

namespace {

// Bounds of what is held of the history's folders: far above what the
// history itself ever holds, so that only a folder filled by something else
// meets them. The root's names are read up to this bound; a save's folder
// is read through, however many names it holds, and its newest copies are
// held up to this bound for a list.
constexpr std::size_t MaxNamesRead = 4096;
constexpr std::size_t MaxOriginSize = 64 * 1024;
// Folders tried for one save file when hashes of different paths meet.
constexpr int FolderCandidates = 8;
constexpr const char* OriginName = "origin";
constexpr const char* CopyExtension = ".dat";
constexpr std::size_t StampLength = 19;  // YYYYMMDD-HHMMSS-mmm
// What is compared at a time when a content is held against a copy.
constexpr std::size_t ComparePiece = std::size_t{1} << 20;

AnsiString Join(const AnsiString& folder, const AnsiString& name) { return folder + AnsiString(std::string(1, PathDelim)) + name; }

using TMillis = std::chrono::sys_time<std::chrono::milliseconds>;

// The moments a stamp can name: years 0000 to 9999.
constexpr int64_t FirstStamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::sys_days{std::chrono::year{0} / 1 / 1}.time_since_epoch())
                                   .count();
constexpr int64_t LastStamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::sys_days{std::chrono::year{10000} / 1 / 1}.time_since_epoch())
                                  .count() -
                              1;

int64_t NowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The stamp of a moment within FirstStamp .. LastStamp.
AnsiString StampOf(int64_t millis) {
  using namespace std::chrono;
  const TMillis time{milliseconds{std::clamp(millis, FirstStamp, LastStamp)}};
  const auto day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> clock{time - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return AnsiString(text);
}

// The time a stamp names, or nothing when the text is no stamp.
std::optional<int64_t> ParseStamp(const std::string& text) {
  if (text.size() != StampLength || text[8] != '-' || text[15] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && i != 15 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
  using namespace std::chrono;
  const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(4, 2))},
                            day{static_cast<unsigned>(number(6, 2))}};
  const int h = number(9, 2), m = number(11, 2), s = number(13, 2);
  if (!date.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
  const auto time = sys_days{date} + hours{h} + minutes{m} + seconds{s} + milliseconds{number(16, 3)};
  return duration_cast<milliseconds>(time.time_since_epoch()).count();
}

// A copy's number as the list writes it: decimal digits without a leading
// zero, at most 9 of them.
bool IsNumber(const std::string& text) {
  return !text.empty() && text.size() <= 9 && (text[0] != '0' || text.size() == 1) &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const TFolderEntry* Named(const std::vector<TFolderEntry>& names, const AnsiString& name) {
  for (const auto& entry : names)
    if (entry.Name == name) return &entry;
  return nullptr;
}

// Whether the rest of Content equals the copy's content, compared a piece
// at a time.
bool SameContent(TFileReader& content, const AnsiString& copy) {
  TFileReader other(copy, TFileRole::OwnFile);
  if (other.Stamp().Size != content.Stamp().Size) return false;
  // Pieces no larger than the file, and never zeroed first: a small save
  // costs no more than its size.
  const auto piece = static_cast<std::size_t>(std::min<int64_t>(content.Stamp().Size, ComparePiece)) + 1;
  TByteBuffer a(piece), b(piece);
  for (;;) {
    const std::size_t n = content.ReadFull(a.data(), a.size());
    if (other.ReadFull(b.data(), n) != n || std::memcmp(a.data(), b.data(), n) != 0) return false;
    if (n < a.size()) return other.Read(b.data(), 1) == 0;
  }
}

enum class TOrigin { Matches, Other, Damaged };

// What a folder's origin says of the save named Identity. An origin that
// is not a plain file of ours (a link, a FIFO) is damaged: the next copy
// replaces it.
TOrigin ReadOrigin(const AnsiString& folder, const AnsiString& identity) {
  try {
    const auto text = ReadWholeFile(Join(folder, OriginName), MaxOriginSize, TFileRole::OwnFile);
    return AnsiString(std::string(text.begin(), text.end())) == identity ? TOrigin::Matches : TOrigin::Other;
  } catch (const EFOpenError& e) {
    if (e.ErrorCode() == ErrorSymbolicLink || e.ErrorCode() == ErrorNotRegularFile) return TOrigin::Damaged;
    return TOrigin::Other;  // missing, or unreadable (a folder of that name, no access)
  } catch (const EReadError&) {
    return TOrigin::Other;  // too large for an origin
  }
}

void WriteOrigin(const AnsiString& folder, const AnsiString& identity, bool onlyIfNone, bool& written) {
  TSafeFileWriter origin(Join(folder, OriginName), TFileRole::OwnFile, 0600u);
  origin.Write(identity.c_str(), static_cast<std::size_t>(identity.Length()));
  if (onlyIfNone) {
    written = origin.CommitNew();
  } else {
    origin.Commit();
    written = true;
  }
}

}  // namespace

TBackUpHistory::TBackUpHistory(AnsiString root) : FRoot(std::move(root)), FClock(NowMillis) {}

AnsiString TBackUpHistory::DefaultRoot() {
  const AnsiString state = ProgramStateFolder();
  return state.IsEmpty() ? state : Join(state, "backups");
}

void TBackUpHistory::SetLimits(std::size_t maxCopies, uint64_t maxTotalSize) {
  FMaxCopies = maxCopies;
  FMaxTotalSize = maxTotalSize;
}

bool TBackUpHistory::IsEntryId(const AnsiString& id) {
  std::string text = id.str();
  if (IsNumber(text)) return true;
  if (text.ends_with(CopyExtension)) text.resize(text.size() - 4);
  return ParseStamp(text).has_value();
}

AnsiString TBackUpHistory::FindFolder(const AnsiString& identity, const std::vector<TFolderEntry>& folders,
                                      bool create) const {
  const AnsiString key = PathKey(identity);
  const bool complete = folders.size() < MaxNamesRead;
  const auto nameOf = [&](int n) { return n == 0 ? key : key + "-" + IntToStr(n); };
  const auto present = [&](int n) {
    const TFolderEntry* seen = Named(folders, nameOf(n));
    return seen ? seen->Kind == TFolderEntry::TKind::Folder : !complete;
  };
  // A folder whose origin names this file; one whose origin is damaged is
  // taken back when a copy is to be made.
  int damaged = -1;
  for (int n = 0; n < FolderCandidates; ++n) {
    if (!present(n)) continue;
    const AnsiString folder = Join(FRoot, nameOf(n));
    const TOrigin origin = ReadOrigin(folder, identity);
    if (origin == TOrigin::Matches) {
      // A copy goes only into a folder of the user's own, which others
      // cannot change, as the folders above it must be.
      if (create) MakePrivateFolder(folder);
      return folder;
    }
    if (origin == TOrigin::Damaged && damaged < 0) damaged = n;
  }
  if (!create) return AnsiString();
  if (damaged >= 0) {
    const AnsiString folder = Join(FRoot, nameOf(damaged));
    MakePrivateFolder(folder);
    bool written = false;
    WriteOrigin(folder, identity, false, written);
    return folder;
  }
  // Else the first free one. A folder without its origin but with copies in
  // it is left alone: whose they are is unknown.
  for (int n = 0; n < FolderCandidates; ++n) {
    const TFolderEntry* seen = Named(folders, nameOf(n));
    if (seen && seen->Kind != TFolderEntry::TKind::Folder) continue;
    const AnsiString folder = Join(FRoot, nameOf(n));
    MakePrivateFolder(folder);
    if (!ListFolder(folder, MaxNamesRead).empty()) continue;
    bool written = false;
    WriteOrigin(folder, identity, true, written);
    // Another process may have claimed the folder meanwhile, for this file
    // or another.
    if (written || ReadOrigin(folder, identity) == TOrigin::Matches) return folder;
  }
  throw EFCreateError("バックアップ履歴に \"" + identity + "\" のフォルダを作成できません。", 0, FRoot);
}

AnsiString TBackUpHistory::FolderOf(const AnsiString& fileName) const {
  if (FRoot.IsEmpty()) return AnsiString();
  return FindFolder(CanonicalPath(fileName), ListFolder(FRoot, MaxNamesRead), false);
}

std::vector<THistoryEntry> TBackUpHistory::ListCopies(const AnsiString& folder, std::size_t limit,
                                                      const std::function<void(THistoryEntry&&)>& older) const {
  // The names keep the order in which the copies were made.
  const auto newer = [](const THistoryEntry& a, const THistoryEntry& b) { return a.Id > b.Id; };
  std::vector<THistoryEntry> copies;
  // The newest Limit, and those that fall out of them meanwhile handed on.
  const auto cut = [&] {
    std::sort(copies.begin(), copies.end(), newer);
    if (copies.size() <= limit) return;
    if (older)
      for (auto at = copies.begin() + static_cast<std::ptrdiff_t>(limit); at != copies.end(); ++at) older(std::move(*at));
    copies.resize(limit);
  };
  const std::size_t held = std::max<std::size_t>(2 * limit, 64);
  VisitFolder(folder, [&](const TFolderEntry& entry) {
    if (entry.Kind != TFolderEntry::TKind::File) return true;
    std::string name = entry.Name.str();
    if (!name.ends_with(CopyExtension)) return true;
    name.resize(name.size() - 4);
    if (!ParseStamp(name)) return true;
    copies.push_back({AnsiString(name), Join(folder, entry.Name), entry.Size, entry.Modified});
    if (copies.size() >= held) cut();
    return true;
  });
  cut();
  return copies;
}

std::vector<THistoryEntry> TBackUpHistory::Entries(const AnsiString& fileName) const {
  const AnsiString folder = FolderOf(fileName);
  return folder.IsEmpty() ? std::vector<THistoryEntry>() : ListCopies(folder, MaxNamesRead);
}

std::optional<THistoryEntry> TBackUpHistory::Find(const AnsiString& fileName, const AnsiString& id) const {
  if (!IsEntryId(id)) return std::nullopt;
  std::string text = id.str();
  const std::vector<THistoryEntry> copies = Entries(fileName);
  if (IsNumber(text)) {
    const std::size_t number = static_cast<std::size_t>(std::stoul(text));
    if (number < 1 || number > copies.size()) return std::nullopt;
    return copies[number - 1];
  }
  if (text.ends_with(CopyExtension)) text.resize(text.size() - 4);
  for (const auto& copy : copies)
    if (copy.Id == AnsiString(text)) return copy;
  return std::nullopt;
}

TBackUpHistory::TKept TBackUpHistory::Keep(const AnsiString& fileName, const AnsiString& spare) {
  if (FRoot.IsEmpty()) throw EFCreateError(NoFolderText());
  TFileReader content(fileName, TFileRole::UserFile);
  return KeepFrom(fileName, content, spare);
}

TBackUpHistory::TKept TBackUpHistory::KeepCopyOf(const AnsiString& fileName, const AnsiString& source,
                                                 const AnsiString& spare) {
  if (FRoot.IsEmpty()) throw EFCreateError(NoFolderText());
  TFileReader content(source, TFileRole::OwnFile);
  return KeepFrom(fileName, content, spare);
}

AnsiString TBackUpHistory::NoFolderText() { return "バックアップ履歴を置くフォルダがありません（ホームフォルダが見つかりません）。"; }

TBackUpHistory::TKept TBackUpHistory::KeepFrom(const AnsiString& fileName, TFileReader& content,
                                               const AnsiString& spare) {
  MakePrivateFolder(FRoot);
  // Each folder is listed once: the root here, the save's own folder below.
  const std::vector<TFolderEntry> folders = ListFolder(FRoot, MaxNamesRead);
  const AnsiString folder = FindFolder(CanonicalPath(fileName), folders, true);
  const std::vector<THistoryEntry> copies = ListCopies(folder, 1);  // the newest
  const auto size = static_cast<uint64_t>(content.Stamp().Size);

  if (!copies.empty() && copies.front().Size == size && SameContent(content, copies.front().FileName)) {
    const THistoryEntry newest = copies.front();
    Prune(folder, folders, newest.Id, spare);
    return {newest, false};
  }
  // Later than every copy there, so that the newest stays first even when
  // the clock was set back.
  // A clock beyond what a stamp can name (years 0000 to 9999) names the
  // nearest that it can, never a year wrapped round.
  int64_t time = std::clamp(FClock(), FirstStamp, LastStamp);
  if (!copies.empty()) time = std::max(time, *ParseStamp(copies.front().Id.str()) + 1);
  for (int attempt = 0; attempt < 100 && time <= LastStamp; ++attempt, ++time) {
    const AnsiString id = StampOf(time);
    const AnsiString path = Join(folder, id + CopyExtension);
    content.Rewind();
    TSafeFileWriter writer(path, TFileRole::OwnFile, 0600u);
    writer.Reserve(static_cast<std::size_t>(size));
    writer.CopyFrom(content);
    if (!writer.CommitNew()) continue;  // that name is taken: the next millisecond
    const THistoryEntry made{id, path, static_cast<uint64_t>(writer.Stamp().Size), writer.Stamp().Modified.Millis()};
    Prune(folder, folders, id, spare);
    return {made, true};
  }
  throw EFCreateError("バックアップ履歴のフォルダ \"" + folder + "\" にコピーを作成できません。", 0, folder);
}

void TBackUpHistory::Prune(const AnsiString& folder, const std::vector<TFolderEntry>& folders, const AnsiString& keep,
                           const AnsiString& spare) const {
  // The copy is made: trouble on the way only leaves more copies, which the
  // next write tries to drop again.
  try {
    DropBeyondBounds(folder, folders, keep, spare);
  } catch (const Exception&) {
  } catch (const std::bad_alloc&) {
  }
}

void TBackUpHistory::DropBeyondBounds(const AnsiString& folder, const std::vector<TFolderEntry>& folders,
                                      const AnsiString& keep, const AnsiString& spare) const {
  const auto kept = [&](const AnsiString& copyFolder, const THistoryEntry& copy) {
    return copyFolder == folder && (copy.Id == keep || (!spare.IsEmpty() && copy.Id == spare));
  };
  struct TCopy {
    AnsiString Folder;
    THistoryEntry Entry;
    int64_t NamedTime;  // the order of the names
  };
  std::vector<TCopy> all;
  uint64_t total = 0;
  const auto count = [&](const AnsiString& from, THistoryEntry&& copy) {
    total += copy.Size;
    const int64_t named = *ParseStamp(copy.Id.str());
    all.push_back({from, std::move(copy), named});
  };
  // Each save keeps its newest MaxCopies: the older ones go as the folder
  // is read, however many it holds, and only the newest are held.
  const auto countSave = [&](const AnsiString& from) {
    for (auto& copy : ListCopies(from, FMaxCopies, [&](THistoryEntry&& older) {
           if (kept(from, older)) count(from, std::move(older));
           else RemoveFile(older.FileName);
         }))
      count(from, std::move(copy));
  };
  countSave(folder);
  for (const auto& entry : folders) {
    const AnsiString other = Join(FRoot, entry.Name);
    if (entry.Kind != TFolderEntry::TKind::Folder || other == folder) continue;
    try {
      countSave(other);
    } catch (const EStreamError&) {
      continue;  // unreadable: neither counted nor touched
    }
  }
  if (total <= FMaxTotalSize) return;
  std::sort(all.begin(), all.end(), [](const TCopy& a, const TCopy& b) { return a.NamedTime < b.NamedTime; });
  std::vector<AnsiString> emptied;
  for (const auto& copy : all) {
    if (total <= FMaxTotalSize) break;
    if (kept(copy.Folder, copy.Entry) || !RemoveFile(copy.Entry.FileName)) continue;
    total -= copy.Entry.Size;
    if (copy.Folder != folder) emptied.push_back(copy.Folder);
  }
  // The folders of other saves whose last copy went, with their origin.
  for (const auto& other : emptied) {
    const std::vector<TFolderEntry> names = ListFolder(other, MaxNamesRead);
    if (names.size() == 1 && names[0].Name == OriginName && RemoveFile(Join(other, OriginName)))
      RemoveEmptyFolder(other);
  }
}
