// A profile folder of the test's own user data folder, with helpers that write and read its
// files byte for byte, so tests can lay out damaged files and check that nothing was touched.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "services/data_folders.h"
#include "services/options.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/process/end_saves.h"
#include "platform/process/system.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "support/file_text.h"

namespace profile_test {

// The portal name of the shipped settings archive.
inline const char16_t* kPortal = u"Mirethorn";

inline std::string Folder() { return myDocsFolder + "/profiles-levelpack"; }

inline std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// The scrambled form of a profile text.
inline std::vector<uint8_t> Scrambled(const std::string& text) {
  return ScrambleProfileBytes(Bytes(text));
}

// A profile text of the given portal with extra key lines.
inline std::string ProfileText(const std::string& portal, const std::string& keys = "") {
  return "Profile{\n\tPortalName=\"" + portal + "\"\n" + keys + "}\n";
}

// Writes a file of the profile folder as it stands (no safe write: a test's raw file).
inline void WriteRaw(const std::string& name, const std::vector<uint8_t>& bytes) {
  StreamPtr out = WriteFile(Folder() + "/" + name);
  ASSERT_TRUE(out) << name;
  if (!bytes.empty()) WriteBytes(out, bytes.data(), static_cast<int64_t>(bytes.size()));
  CloseFile(out);
}

// The bytes of a file of the profile folder, which must be there.
inline std::vector<uint8_t> ReadRaw(const std::string& name) {
  return test_support::FileBytes(Folder() + "/" + name, test_support::Unreadable::kFails);
}

// Every file of the profile folder with its bytes.
inline std::map<std::string, std::vector<uint8_t>> FolderContent() {
  std::map<std::string, std::vector<uint8_t>> content;
  for (const std::string& name : LoadDir(Folder())) content[name] = ReadRaw(name);
  return content;
}

// The plain text of a scrambled file of the folder.
inline std::string PlainText(const std::string& name) {
  std::vector<uint8_t> plain;
  EXPECT_TRUE(UnscrambleProfileBytes(ReadRaw(name), plain)) << name;
  return std::string(plain.begin(), plain.end());
}

inline std::vector<String> Names(const TListPtr<String>& list) {
  std::vector<String> out;
  if (list)
    for (const String& s : *list) out.push_back(s);
  return out;
}

inline TListPtr<String> ListOf(std::initializer_list<const char16_t*> items) {
  auto list = CreateList<String>();
  for (const char16_t* item : items) list->AddLast(item);
  return list;
}

// The user data folder and a manager over its profile folder, as start-up makes them.
inline ProfileManagerPtr MakeManager() {
  GetDataFolders();
  return TProfileManager::Create(Folder(), "dat");
}

// The user folder of HOME as the game opens it, locked when asked: the profile "ilse" current,
// the options and the hiscores.
inline void OpenIlsesFiles(bool locked) {
  GetDataFolders();
  if (locked) {
    ASSERT_EQ(LockUserFolder(), LOCK_HELD);
  }
  ASSERT_TRUE(TProfile::CreateNew(Folder() + "/ilse.dat", kPortal));
  profile = TProfileManager::Create(Folder(), "dat");
  ASSERT_TRUE(profile->current);
  options = std::make_shared<TOptions>();
  options->Load();
  hiscore = THiscores::Create(myDocsFolder + "/data/hiscores.dat");
}

// The player's files as the game opens them, saved by the saver thread, with the end hook and
// the files made ready for an ending's watch.
inline void OpenFilesOfIlse() {
  ASSERT_NO_FATAL_FAILURE(OpenIlsesFiles(true));
  OnEnd(saveOnEnd);
  SetEndSavesMaker(MakeEndSaves);
  FinishSaves();
  SetSavesInBackground(true);
}

}  // namespace profile_test
