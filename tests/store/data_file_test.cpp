// The data files through the file-system port: what is refused, how a failed append ends, and
// who may read a new file.
#include "store/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "store/new_shop.h"
#include "store/operations_log.h"
#include "support/faulty_file_system.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

TEST(DataFiles, APipeUnderADataFileNameIsRefusedWithoutWaiting) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"film.dat", "Unable to open film.dat in Opendata"},
      {"member.dat", "Data file member.dat not present in Opendata."},
      {"mans.dat", "Data file mans.dat not present in Opendata."},
      {"kv.cfg", "Data file kv.cfg not present in Opendata."},
  };
  for (const Case& c : cases) {
    TempShop t;
    t.Write();
    std::filesystem::remove(t.dir() / c.file);
    ASSERT_EQ(::mkfifo((t.dir() / c.file).c_str(), 0600), 0);
    t.ui.ExpectMessage(c.message, "Fatal error");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.OpenAsIs()) << c.file;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    t.ui.Verify();
  }
}

TEST(DataFiles, ALogEntryGoesInWholeOrNotAtAll) {
  FaultyFileSystem disk;
  TempShop t;
  t.files = &disk;
  ASSERT_TRUE(t.Open());
  {
    store::DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::AppendLog(lock, t.shop(), "\r\nfirst entry\r\n"));
    disk.SpaceLeft(5);  // the disk fills part way through the next one
    EXPECT_FALSE(store::AppendLog(lock, t.shop(), "\r\nsecond entry, cut short\r\n"));
    disk.Reset();
  }
  EXPECT_EQ(t.ReadFile("bun4.dat"), "\r\nfirst entry\r\n");
}

TEST(DataFiles, NewFilesAreNotForEveryone) {
  TempShop t;
  std::filesystem::create_directories(t.dir() / "new");
  ASSERT_TRUE(store::CreateNewShop(t.dir() / "new"));
  for (const char* name : {"film.dat", "member.dat", "mans.dat", "kv.cfg", "ADDRESS.VT"}) {
    struct stat st {};
    ASSERT_EQ(::stat((t.dir() / "new" / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0007, 0u) << name;  // PINs, card numbers and passwords are in them
    EXPECT_EQ(st.st_mode & 0600, 0600u) << name;
  }
}

}  // namespace
}  // namespace kv::test
