/*
 * Checks a buffer that can drop its values and decode them again from a source when they are next
 * read. `CountingSource` stands in for a file: it counts the decodes, so the tests can tell values
 * that were held from values fetched again. A buffer is released or made already dropped, then
 * read, and its count must stay the same whatever the decode gives.
 */
#include "engine/core/releasable_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

/// A source that counts its decodes and gives what `next` holds.
struct CountingSource {
    // Shared with the decode function, so the test sees each decode even though the source holds
    // its own copy of the pointer.
    std::shared_ptr<int> decodes = std::make_shared<int>(0);
    // Also shared, so a test can change the result after `Make` as well as before it.
    std::shared_ptr<Result<std::vector<int>>> next =
        std::make_shared<Result<std::vector<int>>>(std::vector<int>{1, 2, 3});

    std::shared_ptr<const BufferSource<int>> Make() const {
        auto source = std::make_shared<BufferSource<int>>();
        source->name = "Numbers n.bin";
        source->decode = [decodes = decodes, next = next] {
            ++*decodes;
            return *next;
        };
        // A value that is not among the decoded numbers, so blanks cannot be mistaken for real
        // data.
        source->blank = -1;
        source->blankText = "they read as -1";
        return source;
    }
};

TEST(ReleasableBufferTest, ValuesMadeInCodeStayThroughARelease) {
    const ReleasableBuffer<int> buffer(std::vector<int>{4, 5});
    // There is no source to decode from again, so the release keeps the values.
    buffer.Release();
    EXPECT_TRUE(buffer.Holds());
    EXPECT_EQ(buffer.Get(), (std::vector<int>{4, 5}));
}

TEST(ReleasableBufferTest, ADroppedBufferDecodesOnItsFirstReadOnlyAndACopyReadsTheSameSource) {
    const CountingSource source;
    // The count of 3 is given up front, so it can be asked for without a decode.
    const auto buffer = ReleasableBuffer<int>::Dropped(3, source.Make());
    EXPECT_FALSE(buffer.Holds());
    EXPECT_EQ(buffer.Count(), 3u);
    EXPECT_EQ(*source.decodes, 0);

    EXPECT_EQ(buffer.Get(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(buffer.Get(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(*source.decodes, 1) << "held values are not decoded again";

    buffer.Release();
    const ReleasableBuffer<int> copy = buffer;
    EXPECT_FALSE(copy.Holds()) << "a copy of dropped values does not decode them to copy them";
    EXPECT_EQ(copy.Get(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(*source.decodes, 2);
    EXPECT_FALSE(buffer.Holds()) << "the copy decoded its own";
}

// A reader indexes as many values as the buffer says it holds, whatever the file now holds.
TEST(ReleasableBufferTest, ValuesThatCannotBeDecodedAgainReadAsBlanksOfTheSameCountWithAWarning) {
    struct Case {
        const char* what;
        Result<std::vector<int>> decoded;
        const char* warning;
    };
    const Case cases[] = {
        {"decoding fails", Error{"n.bin: no such file"}, "Numbers n.bin: n.bin: no such file; they read as -1"},
        {"another count", std::vector<int>{1, 2}, "Numbers n.bin: decodes to 2 values, not 3; they read as -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const CountingSource source;
        *source.next = c.decoded;
        // The buffer starts with good values and a source, so the release really drops them and
        // the next read has to decode.
        const ReleasableBuffer<int> buffer(std::vector<int>{1, 2, 3}, source.Make());
        buffer.Release();
        // The promised count wins: a decode to two values still reads as three blanks.
        EXPECT_EQ(buffer.Get(), (std::vector<int>{-1, -1, -1}));
        EXPECT_EQ(log.Count(c.warning), 1);
        // The blanks are now held like decoded values.
        EXPECT_TRUE(buffer.Holds());
    }
}

}  // namespace
}  // namespace engine
