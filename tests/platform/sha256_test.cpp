/*
 * Checks Sha256 and hexOf against known digests, feeding each text once whole and once in pieces
 * to a second object.
 */
#include "platform/sha256.h"

#include <string>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

TEST(Sha256, TheStandardsTestVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        Sha256 whole;
        whole.add(text.data(), text.size());
        EXPECT_EQ(hexOf(whole.finish()), expected);
        // Fed in pieces that straddle the blocks, the digest is the same.
        Sha256 pieces;
        // SHA-256 works on 64-byte blocks, and 37 does not divide 64, so pieces end inside blocks.
        // The 56-letter text goes in as 37 and 19 bytes. The empty text makes no add call here, so
        // finish runs on an untouched object.
        for (std::size_t at = 0; at < text.size(); at += 37) {
            pieces.add(text.data() + at, std::min<std::size_t>(37, text.size() - at));
        }
        EXPECT_EQ(hexOf(pieces.finish()), expected);
    }
}

}  // namespace
}  // namespace tavrel
