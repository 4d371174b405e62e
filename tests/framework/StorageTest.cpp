/*
 * Exercises PersistentDataLocalStorage against a real folder on disk. A write goes first to a
 * numbered temporary beside the target and then through a replace step that renames it over the
 * target, and most tests look at what is left when that path is interrupted, cancelled, refused or
 * run several times at once. The fixture points the engine's global persistent data path at a
 * fresh temporary folder, so a storage has to be constructed after the path it should use is set.
 * Results are checked both through the storage's own reads and by reading the files directly.
 */
#include "framework/storage/LocalStorage.h"

#include "engine/core/Application.h"
#include "engine/base/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace KestrumGames::LocalStorage;
namespace fs = std::filesystem;

namespace {

// gtest builds a new fixture object for each test, so every test starts with an empty folder of
// its own.
class StorageTest : public ::testing::Test {
protected:
    StorageTest() {
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        dataDir = fs::temp_directory_path() / ("orvane-storage-" + std::to_string(std::random_device{}()));
        fs::create_directories(dataDir);
        engine::Application::SetPersistentDataPath(dataDir.string());
    }
    ~StorageTest() override {
        // The path is process-wide state, so it is reset before the folder behind it is deleted.
        engine::Application::SetPersistentDataPath("");
        fs::remove_all(dataDir);
    }
    // Binary mode matters here: the tests compare exact bytes, and text mode would translate line
    // endings on Windows.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

    fs::path dataDir;
};

// Lets a test see (or stop) each write between its temporary and the rename.
class InterceptedStorage : public PersistentDataLocalStorage {
public:
    // The empty first argument roots the storage at the persistent data path itself; the step
    // takes the place of the plain rename.
    explicit InterceptedStorage(ReplaceStep step) : PersistentDataLocalStorage("", std::move(step)) {}
};

// The replace step records each temporary's path relative to the root, checks that the payload is
// already readable in it, and then hands over to the real replacement so that the write completes.
TEST_F(StorageTest, TemporariesTakeTheFirstFreeNumberAndReplaceTheTarget) {
    std::vector<std::string> temps;
    InterceptedStorage storage([&](const std::string& target, const std::string& temp) {
        // The path is pushed before the content check, so temps.size() is 1, 2 or 3 during the
        // first, second and third write.
        temps.push_back(fs::relative(temp, dataDir).string());
        EXPECT_EQ(Slurp(temp), temps.size() == 1 ? "first" : temps.size() == 2 ? "second" : "third");
        PersistentDataLocalStorage::ReplaceFileWithTemp(target, temp);
    });
    storage.WriteText("a/b.txt", "first");
    EXPECT_TRUE(fs::is_directory(dataDir / "a"));
    storage.WriteText("a/b.txt", "second");
    EXPECT_EQ(storage.ReadText("a/b.txt"), "second");

    // With bak0 and bak1 occupied, the first free number for x is 2.
    Put(dataDir / "x.bak0", "stale");
    Put(dataDir / "x.bak1", "stale");
    storage.WriteText("x", "third");
    // b.txt uses bak0 twice because the first rename consumed that file and freed the number
    // again.
    EXPECT_EQ(temps, (std::vector<std::string>{"a/b.txt.bak0", "a/b.txt.bak0", "x.bak2"}));
    EXPECT_EQ(Slurp(dataDir / "x.bak0"), "stale") << "stale temporaries are never overwritten";
    EXPECT_FALSE(fs::exists(dataDir / "x.bak2"));
}

// Throwing from the replace step stands for a crash at the worst moment: the temporary is fully
// written, but the target has not been touched yet.
TEST_F(StorageTest, ACrashBetweenWriteAndRenameKeepsThePreviousContent) {
    PersistentDataLocalStorage plain;
    plain.WriteText("save.json", "old");
    InterceptedStorage crashing([](const std::string&, const std::string&) {
        throw engine::IOException("power lost before the rename");
    });
    EXPECT_THROW(crashing.WriteText("save.json", "new"), engine::IOException);
    EXPECT_EQ(plain.ReadText("save.json"), "old");
    EXPECT_EQ(Slurp(dataDir / "save.json.bak0"), "new") << "the temporary was complete on disk";

    // A leftover temporary must not block later writes. bak0 still exists, so this one goes
    // through the next number and leaves the leftover in place.
    plain.WriteText("save.json", "newer");
    EXPECT_EQ(plain.ReadText("save.json"), "newer");
    EXPECT_TRUE(fs::exists(dataDir / "save.json.bak0")) << "the next write took bak1";
}

TEST_F(StorageTest, NamesAreConfinedToTheRoot) {
    // The root is moved one level down so that a name which did escape would land in dataDir,
    // where the check after the loop can see it and the destructor removes it.
    fs::create_directories(dataDir / "inner");
    engine::Application::SetPersistentDataPath((dataDir / "inner").string());
    PersistentDataLocalStorage storage;
    // The names cover climbing out directly and through a subfolder, a path that collapses to the
    // root, an absolute path, an embedded NUL, and names that denote no file. The explicit length
    // 8 keeps the part after the NUL, which a plain literal would lose.
    const std::string names[] = {"../escape.txt", "a/../../escape.txt", "a/..", "/tmp/escape.txt",
                                 std::string("bad\0name", 8), "", "folder/", "."};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW(storage.WriteText(name, "x"), engine::ArgumentException);
        EXPECT_THROW(storage.ReadText(name), engine::ArgumentException);
        EXPECT_THROW(storage.Exists(name), engine::ArgumentException);
        EXPECT_THROW(storage.Delete(name), engine::ArgumentException);
        // Wait() rethrows the task's exception, so asynchronous callers see the same type as
        // synchronous ones.
        EXPECT_THROW(storage.WriteBytesAsync(name, {1}).Wait(), engine::ArgumentException) << "fails the task";
    }
    EXPECT_FALSE(fs::exists(dataDir / "escape.txt"));
    EXPECT_THROW(PersistentDataLocalStorage("../outside"), engine::ArgumentException);
    EXPECT_THROW(PersistentDataLocalStorage("/outside"), engine::ArgumentException);

    // A relative folder inside the root is accepted and created on demand by the write. A leading
    // "./" is harmless as long as a file name follows it.
    PersistentDataLocalStorage sub("slots/one");
    sub.WriteText("./ok.txt", "inside");
    EXPECT_EQ(Slurp(dataDir / "inner/slots/one/ok.txt"), "inside");
}

TEST_F(StorageTest, AFailedWriteIsReportedAndLeavesTheTargetAlone) {
    PersistentDataLocalStorage storage;
    // A regular file sits where the write needs a parent folder, so the folder cannot be created
    // and the write fails before any target exists.
    Put(dataDir / "blocker", "a file where a folder should be");
    EXPECT_THROW(storage.WriteText("blocker/save.json", "x"), engine::IOException);
    EXPECT_THROW(storage.WriteTextAsync("blocker/save.json", "x").Wait(), engine::IOException);

    // Here the failure comes from the target itself, which is a folder. Exists answers false for
    // it, since only files count as stored entries.
    fs::create_directories(dataDir / "taken");
    EXPECT_THROW(storage.WriteText("taken", "x"), engine::IOException) << "a folder cannot be replaced";
    EXPECT_TRUE(fs::is_directory(dataDir / "taken"));
    EXPECT_FALSE(storage.Exists("taken"));
}

TEST_F(StorageTest, ReadsDeletesAndTextEncodings) {
    PersistentDataLocalStorage storage;
    EXPECT_THROW(storage.ReadBytes("missing"), engine::FileNotFoundException);
    EXPECT_THROW(storage.ReadTextAsync("missing").Wait(), engine::FileNotFoundException);
    // Deleting is idempotent: a missing file is fine for Delete, while reading one throws.
    EXPECT_NO_THROW(storage.Delete("missing"));

    // The zero byte and 0xFF show that byte writes pass through with no text handling.
    storage.WriteBytes("raw.bin", {0x00, 0xFF, 0x10});
    EXPECT_EQ(storage.ReadBytesAsync("raw.bin").Result(), (Bytes{0x00, 0xFF, 0x10}));
    storage.WriteText("plain.txt", "h\xC3\xA9");
    EXPECT_EQ(Slurp(dataDir / "plain.txt"), "h\xC3\xA9") << "UTF-8 without a byte-order mark";
    storage.Delete("plain.txt");
    EXPECT_FALSE(storage.Exists("plain.txt"));

    struct Case {
        std::string bytes, text;
    };
    // In order: a UTF-8 mark that is dropped, UTF-16 little-endian, UTF-16 big-endian with a
    // surrogate pair (D83D DE00 gives U+1F600), UTF-32 little-endian, and an invalid byte that
    // becomes U+FFFD. The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer
    // one has to be recognised first. The split literals stop the compiler from reading the
    // following "b" as another hex digit.
    const Case cases[] = {
        {"\xEF\xBB\xBFhi", "hi"},
        {std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
        {std::string("\xFE\xFF\0h\xD8\x3D\xDE\x00", 8), "h\xF0\x9F\x98\x80"},
        {std::string("\xFF\xFE\0\0h\0\0\0", 8), "h"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases) {
        Put(dataDir / "enc.txt", c.bytes);
        EXPECT_EQ(storage.ReadText("enc.txt"), c.text);
    }
}

TEST_F(StorageTest, ACancelledWriteLeavesThePartialTemporaryAndTheOldTarget) {
    PersistentDataLocalStorage storage;
    storage.WriteText("cache.json", "old");
    engine::CancellationTokenSource cts;
    // The token is cancelled before the write starts, so the outcome does not depend on timing.
    cts.Cancel();
    auto write = storage.WriteTextAsync("cache.json", std::string(200000, 'n'), cts.Token());
    EXPECT_THROW(write.Wait(), engine::OperationCanceledException);
    EXPECT_TRUE(write.IsCanceled());
    EXPECT_EQ(storage.ReadText("cache.json"), "old");
    EXPECT_TRUE(fs::exists(dataDir / "cache.json.bak0"));
    // The temporary was created but not filled, and it is not cleaned up; the rename was skipped,
    // which is why the old content survives.
    EXPECT_LT(fs::file_size(dataDir / "cache.json.bak0"), 200000u);

    storage.WriteTextAsync("cache.json", "new").Wait();
    EXPECT_EQ(storage.ReadTextAsync("cache.json").Result(), "new");
}

TEST_F(StorageTest, OverlappingWritersNeverShareATemporary) {
    PersistentDataLocalStorage storage;
    std::vector<engine::Task<>> writes;
    // Each writer uses its own letter, so a file assembled from two payloads would contain two
    // different characters.
    for (int i = 0; i < 8; ++i) writes.push_back(storage.WriteTextAsync("shared.txt", std::string(50000, char('a' + i))));
    for (auto& w : writes) EXPECT_NO_THROW(w.Wait());
    auto text = storage.ReadText("shared.txt");
    // Which writer finishes last is not fixed, so the text is compared with its own first
    // character. The ASSERT ends the test on a wrong length before that comparison.
    ASSERT_EQ(text.size(), 50000u);
    EXPECT_EQ(text, std::string(50000, text[0])) << "one writer's whole payload, never a mix";
}

} // namespace
