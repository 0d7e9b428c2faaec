// A stand-in for the emulator that Play starts, for the tests. With
// MIRVO_STANDIN_FAIL set it writes that text to its error output and ends
// at once, as an emulator that cannot run does. Otherwise it copies the
// savestate given after -s to RECORD.gs0 as it finds it, writes its working
// folder and its arguments, one a line, to RECORD (MIRVO_STANDIN_RECORD),
// and stays running for a few seconds, as a game does.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

int main(int argc, char **argv)
{
    if (const char *fail = std::getenv("MIRVO_STANDIN_FAIL")) {
        std::fputs(fail, stderr);
        return 1;
    }
    const char *record = std::getenv("MIRVO_STANDIN_RECORD");
    if (!record)
        return 2;
    const std::string name(record);
    std::error_code error;
    if (argc > 2)
        std::filesystem::copy_file(argv[2], name + ".gs0", std::filesystem::copy_options::overwrite_existing, error);
    {
        std::ofstream out(name + ".part", std::ios::binary);
        out << std::filesystem::current_path().string() << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
    }
    // Whole or not at all, for the test that waits for it.
    std::filesystem::rename(name + ".part", name, error);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 0;
}
