/*
 * Checks that the channel's requests and answers survive encode and decode unchanged, and that a
 * prober speaking another version is turned away. Two sample lists, one of requests and one of
 * answers, feed the round-trip tests, which also cut and lengthen each body. The same lists serve
 * as the reference when all 256 kind values are tried on both decoders. The last test goes through
 * ProberFileSystem with a substitute prober program, whose greeting is set through an environment
 * variable.
 */
#include "prober/channel.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "prober/prober_file_system.h"

namespace tavrel::prober {
namespace {

// Every request, each with every field its kind carries set to something other than its
// default, so a field that is dropped either way shows.
std::vector<Request> everyRequest() {
    // The path mixes backslashes, a wildcard and two-byte UTF-8 letters, so a decoder that altered
    // any of them would fail the comparison. The four bytes of the id all differ, so writing and
    // reading them in different orders shows.
    const auto withPath = [](Kind kind) {
        Request r;
        r.id = 0x01020304;
        r.kind = kind;
        r.path = "\\\\server\\share\\d\xc3\xa9j\xc3\xa0\\*.dbf";
        return r;
    };
    const auto withKept = [](Kind kind) {
        Request r;
        r.id = 77;
        r.kind = kind;
        // Needs all 32 bits, so a narrower field on either side would change it.
        r.kept = 0xfffffffe;
        return r;
    };
    const auto bare = [](Kind kind) {
        Request r;
        r.id = 0xffffffff;
        r.kind = kind;
        return r;
    };
    return {withPath(Kind::IsDirectory), withPath(Kind::OpenForLength), bare(Kind::GiveUp),
            withPath(Kind::FindToOpen),  withKept(Kind::OpenKept),      withKept(Kind::LookAgain),
            bare(Kind::LetGo),           withPath(Kind::ReadContent)};
}

// A kind appears more than once where its answers differ in shape, such as an entry found or not
// found, or a length read or an error code in its place.
std::vector<Answer> everyAnswer() {
    std::vector<Answer> answers;
    // Each call starts from a fresh Answer, so nothing leaks from one sample to the next. fill
    // runs after the id and kind are set and may replace them, as the Hello sample does with id 0.
    const auto add = [&](Kind kind, auto fill) {
        Answer a;
        a.id = 0x0a0b0c0d;
        a.kind = kind;
        fill(a);
        answers.push_back(a);
    };
    // The negative first number shows a lost sign, and the second needs 30 bits, so a 16-bit field
    // would cut it.
    const FileTime stamp{-2208988800LL, 999999999};  // before 1970
    add(Kind::Directory, [](Answer& a) { a.isDirectory = true; });
    add(Kind::Entry, [](Answer&) {});  // nothing found
    add(Kind::Entry, [&](Answer& a) {
        a.entry = DirEntry{"F\xc3\xbc.dbf", true, stamp};
        a.kept = true;
    });
    add(Kind::Length, [&](Answer& a) {
        a.length = 0x7fffffffffffffffLL;
        a.stamp = stamp;
    });
    add(Kind::Length, [](Answer& a) { a.errorCode = 32; });
    add(Kind::GaveUp, [](Answer&) {});
    add(Kind::Failure, [](Answer& a) { a.message = "Cannot keep the locks: no space"; });
    add(Kind::Hello, [](Answer& a) {
        a.id = 0;
        a.version = kChannelVersion;
        a.processId = 0x7fffffff;
        a.lockDirectory = "/run/tavrel/1000";
        a.message = "why not";
    });
    add(Kind::Content, [&](Answer& a) {
        for (std::size_t i = 0; i < a.sha256.size(); ++i) {
            // The values climb from 0xf0 and wrap to 0x00 at index 16, so neighbours differ and a
            // shifted or reversed digest shows.
            a.sha256[i] = static_cast<std::uint8_t>(0xf0 + i);
        }
        // Both numbers exceed 32 bits and differ by one, so truncating them or swapping one for
        // the other is noticed.
        a.bytesRead = 1LL << 40;
        a.length = (1LL << 40) + 1;
        a.stamp = stamp;
    });
    add(Kind::Content, [](Answer& a) {
        a.sha256 = {};
        a.length = 5;
    });
    add(Kind::Content, [](Answer& a) { a.errorCode = 5; });
    return answers;
}

TEST(ChannelRoundTripTest, EveryRequestReadsBackAsItWasWritten) {
    for (const Request& request : everyRequest()) {
        SCOPED_TRACE("request kind " + std::to_string(static_cast<int>(request.kind)));
        const auto body = encode(request);
        const auto back = decodeRequest(body);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == request);
        EXPECT_EQ(back->path, request.path);
        EXPECT_EQ(back->kept, request.kept);
        // Cut short anywhere, it is refused; with a byte more, too.
        for (std::size_t size = 0; size < body.size(); ++size) {
            // Size 0 is included, so an empty body must be refused as well. Together with the
            // extra byte below, this holds the decoder to using up the body exactly.
            EXPECT_FALSE(decodeRequest({body.begin(), body.begin() + static_cast<long>(size)}));
        }
        auto longer = body;
        longer.push_back(0);
        EXPECT_FALSE(decodeRequest(longer).has_value());
        // Requests are not answers.
        EXPECT_FALSE(decodeAnswer(body).has_value() && decodeAnswer(body)->kind == request.kind);
    }
}

TEST(ChannelRoundTripTest, EveryAnswerReadsBackAsItWasWritten) {
    for (const Answer& answer : everyAnswer()) {
        SCOPED_TRACE("answer kind " + std::to_string(static_cast<int>(answer.kind)));
        const auto body = encode(answer);
        const auto back = decodeAnswer(body);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == answer);
        EXPECT_EQ(back->entry.has_value(), answer.entry.has_value());
        EXPECT_EQ(back->stamp, answer.stamp);
        EXPECT_EQ(back->length, answer.length);
        EXPECT_EQ(back->processId, answer.processId);
        for (std::size_t size = 0; size < body.size(); ++size) {
            EXPECT_FALSE(decodeAnswer({body.begin(), body.begin() + static_cast<long>(size)}));
        }
        auto longer = body;
        longer.push_back(0);
        EXPECT_FALSE(decodeAnswer(longer).has_value());
    }
}

// A kind the decoders take must have its case above: a kind added to the channel without
// one makes this fail.
TEST(ChannelRoundTripTest, EveryKindTheDecodersTakeIsCovered) {
    std::vector<int> requestKinds;
    for (const Request& r : everyRequest()) {
        requestKinds.push_back(static_cast<int>(r.kind));
    }
    std::vector<int> answerKinds;
    for (const Answer& a : everyAnswer()) {
        answerKinds.push_back(static_cast<int>(a.kind));
    }
    // Repeated kinds in the lists do no harm, since only presence is asked.
    const auto covered = [](const std::vector<int>& kinds, int kind) {
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    };
    for (int kind = 0; kind < 256; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        // The shortest body of every layout: a number, the kind, then zeros enough for any.
        bool decoded = false;
        // Because leftover bytes are refused, a layout is accepted only at its exact length, so
        // the tail grows one zero at a time until a body decodes. The limit of 64 must stay at
        // least as long as the shortest all-zero tail of any layout.
        for (std::size_t rest = 0; rest <= 64 && !decoded; ++rest) {
            std::vector<unsigned char> body = {1, 0, 0, 0, static_cast<unsigned char>(kind)};
            body.resize(body.size() + rest, 0);
            decoded = decodeRequest(body).has_value();
        }
        // Equality works both ways: a kind that decodes without a sample fails, and so does a
        // sample whose kind does not decode.
        EXPECT_EQ(decoded, covered(requestKinds, kind));
        decoded = false;
        for (std::size_t rest = 0; rest <= 64 && !decoded; ++rest) {
            std::vector<unsigned char> body = {1, 0, 0, 0, static_cast<unsigned char>(kind)};
            body.resize(body.size() + rest, 0);
            decoded = decodeAnswer(body).has_value();
        }
        // The first version's hello is read only to be refused.
        EXPECT_EQ(decoded,
                  covered(answerKinds, kind) || kind == static_cast<int>(Kind::UnversionedHello));
    }
}

TEST(ChannelRoundTripTest, AHelloOfAnotherVersionIsReadForItsVersionAlone) {
    Answer later;
    later.kind = Kind::Hello;
    later.version = kChannelVersion + 1;
    auto body = encode(later);
    // With the current version these extra bytes would get the hello refused, as the round trip
    // shows. A different version number has to lift that rule, or the caller could never learn
    // which version it met.
    body.insert(body.end(), {1, 2, 3});  // laid out as that version lays it out
    const auto read = decodeAnswer(body);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->kind, Kind::Hello);
    EXPECT_EQ(read->version, kChannelVersion + 1);

    // Four bytes of number, the kind at offset 4, then sixteen more bytes. No version can be read
    // from this form, so it is reported as 0.
    const std::vector<unsigned char> first = {0, 0, 0, 0, 16, 1, 2, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0,  0, 0, 0, 0, 0};
    const auto old = decodeAnswer(first);
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->kind, Kind::UnversionedHello);
    EXPECT_EQ(old->version, 0u);
}

// A program meets a prober of another installation (it ran across an upgrade): every call
// is refused with a message that says so, never "ended before it answered".
TEST(ProberVersionTest, AProberOfAnotherVersionIsRefusedWithAClearMessage) {
    struct Case {
        const char* greeting;
        const char* says;
    };
    const std::string ours = std::to_string(kChannelVersion);
    const std::string later = std::to_string(kChannelVersion + 1);
    // The first entry points into the string later, which must therefore outlive this array.
    const Case cases[] = {
        {later.c_str(), "another version"},
        {"first", "another version"},
        {"0", "another version"},
        {"noise", "does not greet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.greeting);
        // Set before the ProberFileSystem is built, so the greeting is in place whenever the
        // program starts.
        ASSERT_EQ(::setenv("TAVREL_TEST_GREETING", c.greeting, 1), 0);
        ProberFileSystem prober(TAVREL_OTHER_PROBER_PROGRAM, OpenMode::ReadOnly);
        // The second call shows that the refusal lasts and keeps its clear message, rather than
        // turning into a complaint about a prober that has gone.
        for (int call = 0; call < 2; ++call) {
            try {
                prober.isDirectory("/");
                ADD_FAILURE() << "a prober of another version was spoken to";
            } catch (const Error& refusal) {
                const std::string text = refusal.what();
                EXPECT_NE(text.find(c.says), std::string::npos) << text;
                EXPECT_NE(text.find(TAVREL_OTHER_PROBER_PROGRAM), std::string::npos) << text;
                EXPECT_EQ(text.find("ended before it answered"), std::string::npos) << text;
                // Only a version mismatch has to name our own version; "noise" is refused for not
                // greeting at all.
                if (std::string(c.says) == "another version") {
                    EXPECT_NE(text.find(ours), std::string::npos) << text;
                }
            }
        }
        EXPECT_FALSE(prober.proberProcessId().has_value());
    }
    ::unsetenv("TAVREL_TEST_GREETING");
}

}  // namespace
}  // namespace tavrel::prober
