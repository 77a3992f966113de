// A prober of another installation, for the tests: started as the prober is (the channel
// is descriptor 3), it greets as TAVREL_TEST_GREETING says, then reads the channel to its
// end without answering anything.
//   TAVREL_TEST_GREETING=<number>   a hello of that channel version
//   TAVREL_TEST_GREETING=first      the hello of the first version, which had none
//   TAVREL_TEST_GREETING=noise      a first frame that is no message at all

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "prober/channel.h"

namespace {

constexpr int kChannel = 3;

std::vector<unsigned char> greeting(const std::string& how) {
    using namespace tavrel::prober;
    if (how == "noise") {
        return {0xff, 0xfe, 0xfd};
    }
    if (how == "first") {
        // Call 0, kind 16, then the process id as 64 bits and two texts.
        std::vector<unsigned char> body = {0, 0, 0, 0, 16};
        body.insert(body.end(), {1, 2, 0, 0, 0, 0, 0, 0});
        body.insert(body.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        return body;
    }
    Answer hello;
    hello.kind = Kind::Hello;
    hello.version = static_cast<std::uint32_t>(std::strtoul(how.c_str(), nullptr, 10));
    hello.processId = static_cast<long>(::getpid());
    std::vector<unsigned char> body = encode(hello);
    // What a later version may say after its version, in a layout of its own.
    body.insert(body.end(), {9, 9, 9});
    return body;
}

}  // namespace

int main() {
    const char* how = std::getenv("TAVREL_TEST_GREETING");
    if (how == nullptr) {
        return 2;
    }
    if (::fork() != 0) {
        ::_exit(0);  // the first process ends at once, as the prober's does
    }
    tavrel::prober::writeFrame(kChannel, greeting(how));
    char buffer[4096];
    while (::read(kChannel, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
