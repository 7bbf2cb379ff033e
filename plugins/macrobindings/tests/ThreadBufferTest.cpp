// The per-thread text buffers of fgets, strftime and asctime: a text stays valid until the next call
// on the same thread sharing its buffer, and threads running at once never see each other's texts.
#include "BindingFixture.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

using namespace macrohost;

namespace {

class ThreadBufferTest : public BindingTest
{
protected:
    // Makes a tm through the first constructor of class "tm" and fills it by calling the gmtime
    // binding with the time and the object; the caller releases it.
    static void *newTm(std::int64_t when)
    {
        const Registration *cls = registry().classNamed("tm");
        void *tm = registry().call(*registry().constructors(cls->classId).at(0), {}).only().pointer;
        EXPECT_EQ(integer("gmtime", {I(when), P(tm)}), 0);
        return tm;
    }

    // Starts body on two threads and lets them run only once both are up.
    template <class Body>
    static void runTogether(Body body)
    {
        // A start barrier: each thread increments and then spins until both have, so the two
        // bodies overlap rather than run one after the other.
        std::atomic<int> ready{0};
        auto start = [&](int id) {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            body(id);
        };
        // The ids 0 and 1 index the per-thread inputs and outputs in the tests.
        std::thread a(start, 0), b(start, 1);
        a.join();
        b.join();
    }
};

TEST_F(ThreadBufferTest, StrftimeTextIsReplacedByAsctimeOnlyOnItsOwnThread)
{
    void *tm = newTm(0);
    const CallResult formatted = call("strftime", {T("%Y"), P(tm)});
    // rawText points into the binding's own buffer, while text is the registry's copy; only
    // rawText shows later overwrites.
    const char *buffer = formatted.only().rawText;
    ASSERT_TRUE(buffer);
    EXPECT_STREQ(buffer, "1970");

    std::string elsewhere;
    // asctime on another thread writes into that thread's buffer, so this thread's "1970" stays as
    // it was.
    std::thread([&] { elsewhere = text("asctime", {P(tm)}); }).join();
    EXPECT_EQ(elsewhere, "Thu Jan  1 00:00:00 1970\n");
    EXPECT_STREQ(buffer, "1970");

    const CallResult again = call("asctime", {P(tm)});
    // Same address: on one thread strftime and asctime share one buffer, and asctime has replaced
    // the earlier text.
    EXPECT_EQ(again.only().rawText, buffer);
    EXPECT_STREQ(buffer, "Thu Jan  1 00:00:00 1970\n");
    registry().release(tm);
}

TEST_F(ThreadBufferTest, TimeTextsOfTwoThreadsAtOnce)
{
    // Expected texts come from the reentrant gmtime_r, strftime and asctime_r, so the reference
    // values depend on no shared buffer.
    const std::int64_t times[2] = {0, 2000000000};
    void *tms[2] = {newTm(times[0]), newTm(times[1])};
    std::string wantFormat[2], wantAsc[2];
    for (int i = 0; i < 2; ++i) {
        char out[64];
        const std::time_t t = times[i];
        std::tm tm{};
        gmtime_r(&t, &tm);
        std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &tm);
        wantFormat[i] = out;
        // asctime_r writes into out and returns it; the string copies it before the next iteration
        // reuses out.
        wantAsc[i] = asctime_r(&tm, out);
    }
    const char *buffers[2] = {};
    std::atomic<int> mismatches{0};
    runTogether([&](int id) {
        for (int n = 0; n < 3000; ++n) {
            const CallResult f = registry().call(*registry().function("strftime"), {T("%Y-%m-%d %H:%M:%S"), P(tms[id])});
            // Read the buffer itself, not the registry's copy, after the other thread had time to write.
            std::this_thread::yield();
            if (std::strcmp(f.only().rawText, wantFormat[id].c_str()) != 0)
                ++mismatches;
            const CallResult a = registry().call(*registry().function("asctime"), {P(tms[id])});
            // asctime must also hand back the very buffer strftime used on this thread.
            if (a.only().text != wantAsc[id] || a.only().rawText != f.only().rawText)
                ++mismatches;
            buffers[id] = a.only().rawText;
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
    // Each thread's last buffer address differs, so the buffers really are per thread.
    EXPECT_NE(buffers[0], buffers[1]);
    registry().release(tms[0]);
    registry().release(tms[1]);
}

TEST_F(ThreadBufferTest, FgetsLinesOfTwoThreadsAtOnce)
{
    FILE *files[2] = {std::tmpfile(), std::tmpfile()};
    ASSERT_TRUE(files[0] && files[1]);
    const int lines = 3000;
    for (int id = 0; id < 2; ++id) {
        for (int n = 0; n < lines; ++n)
            std::fprintf(files[id], "thread %d line %d %s\n", id, n, std::string(n % 300, 'a' + id).c_str());
        std::rewind(files[id]);
    }
    std::atomic<int> mismatches{0};
    runTogether([&](int id) {
        for (int n = 0; n < lines; ++n) {
            const CallResult r = registry().call(*registry().function("fgets"), {P(files[id]), I(1024)});
            std::this_thread::yield();
            const std::string want =
                "thread " + std::to_string(id) + " line " + std::to_string(n) + " " + std::string(n % 300, 'a' + id) + "\n";
            // Both the raw buffer and the copy must match, and the buffer must not be null.
            if (!r.only().rawText || want != r.only().rawText || r.only().text != want)
                ++mismatches;
        }
        // At the end of the stream the text is empty, never missing.
        const CallResult end = registry().call(*registry().function("fgets"), {P(files[id]), I(1024)});
        if (end.only().text != std::string())
            ++mismatches;
    });
    EXPECT_EQ(mismatches.load(), 0);
    std::fclose(files[0]);
    std::fclose(files[1]);
}

} // namespace
