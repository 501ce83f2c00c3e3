// Runs a fuzz target's entry point over files instead of libFuzzer's
// generated inputs: every file named on the command line and every regular
// file below every directory named (in name order, so runs repeat).  A
// directory that does not exist holds no inputs yet; a run that finds no
// input at all fails, since that means a wrong path rather than a pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace fs = std::filesystem;

static std::vector<fs::path> inputsBelow(const fs::path &where) {
    std::vector<fs::path> inputs;
    std::error_code error;
    if (fs::is_directory(where, error)) {
        for (const fs::directory_entry &entry : fs::recursive_directory_iterator(where))
            if (entry.is_regular_file())
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else if (fs::is_regular_file(where, error)) {
        inputs.push_back(where);
    }
    return inputs;
}

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    size_t replayed = 0;
    for (int i = 1; i < argc; i++) {
        for (const fs::path &input : inputsBelow(argv[i])) {
            std::ifstream stream(input, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            if (!stream.eof() && stream.fail()) {
                fprintf(stderr, "replay: cannot read %s\n", input.c_str());
                return 1;
            }
            // An exact-size copy, as libFuzzer passes it, so that a read past
            // the end is caught by the sanitizers and by valgrind.
            std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
            memcpy(data.get(), bytes.data(), bytes.size());
            // On standard error: a target may silence standard output.
            fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
            LLVMFuzzerTestOneInput(data.get(), bytes.size());
            replayed++;
        }
    }
    fprintf(stderr, "%zu inputs replayed\n", replayed);
    if (replayed == 0) {
        fprintf(stderr, "replay: no input found\n");
        return 1;
    }
    return 0;
}
