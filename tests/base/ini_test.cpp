/*
 * Runs the INI parser over text and files and compares what its visitor receives. Items are
 * flattened to short strings, so a whole parse is checked as one list, order included. File
 * reading is checked for three outcomes, read, missing and unreadable, the last with path and
 * reason in the message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string>
#include <vector>

#include "base/ini.h"

namespace {

// One line per item: "[section]" for a header, "section|key=value" for a key
// ("-" as the section before the first header).
std::vector<std::string> items_of(const std::string &text) {
    std::vector<std::string> out;
    ini_parse(text.data(), text.size(), [&](const IniItem &item) {
        // A null key marks a header. A null section means no header has been seen yet and prints
        // as -, while the header [] gives an empty name, so its key prints as |k=v.
        if (!item.key) out.push_back(std::string("[") + item.section + "]");
        else
            out.push_back(std::string(item.section ? item.section : "-") + "|" + item.key + "=" +
                          item.value);
        return true;
    });
    return out;
}

TEST(Ini, LinesSectionsKeysAndComments) {
    // A header without a closing bracket yields nothing and leaves the section unchanged, so k=v
    // after [open still prints under -. A name ends at the first ], so [a]b] tail gives a.
    struct Case {
        const char *text;
        std::vector<std::string> items;
    } cases[] = {
        {"a = 1\n[video]\nwindow_scale = 3\n", {"-|a=1", "[video]", "video|window_scale=3"}},
        {"[s]\r\n  key\t=\t value with = sign \t\r\n", {"[s]", "s|key=value with = sign"}},
        {"# comment\n; comment\n\n   \n[s]\n  # indented comment\nk=v", {"[s]", "s|k=v"}},
        {"[s]\nno equals sign\n=empty key\nk=\n", {"[s]", "s|=empty key", "s|k="}},
        {"[open\nk=v\n[a]b] tail\nk=w\n", {"-|k=v", "[a]", "a|k=w"}},
        {"[Mods.X]\nK = v ; not a comment\n", {"[Mods.X]", "Mods.X|K=v ; not a comment"}},
        {"[]\nk=v", {"[]", "|k=v"}},
        {"", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(items_of(c.text), c.items) << c.text;
}

TEST(Ini, LongLinesAreReadWhole) {
    const std::string value(5000, 'x');
    EXPECT_EQ(items_of("[s]\nk = " + value + "\nnext = 1\n"),
              (std::vector<std::string>{"[s]", "s|k=" + value, "s|next=1"}));
}

TEST(Ini, StopsWhenTheVisitorSaysSo) {
    const std::string text = "[a]\nk=1\nk=2\n";
    int seen = 0;
    // The visitor returns true for [a] and false for k=1, so k=2 is not visited; had the stop been
    // ignored, seen would be 3.
    ini_parse(text.data(), text.size(), [&](const IniItem &item) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST(Ini, FilesMissingReadOrRefusedWithPathAndReason) {
    char dir[] = "/tmp/tvxq_ini_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string d = dir;
    const std::string file = d + "/settings.ini", fifo = d + "/fifo.ini";
    FILE *f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[audio]\nvolume = 40\n", f);
    std::fclose(f);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    std::vector<std::string> keys;
    std::string error;
    auto visit = [&](const IniItem &item) {
        if (item.key) keys.push_back(item.key);
        return true;
    };
    EXPECT_EQ(ini_read_file(file.c_str(), visit, &error), kIniRead);
    EXPECT_EQ(keys, std::vector<std::string>{"volume"});
    EXPECT_EQ(ini_read_file((d + "/absent.ini").c_str(), visit, &error), kIniMissing);
    struct Refused {
        std::string path;
        const char *why;
    } refused[] = {{fifo, "not a regular file"}, {d, "it is a folder"}};
    for (const Refused &r : refused) {
        // Cleared so that text from the round before cannot satisfy the checks.
        error.clear();
        EXPECT_EQ(ini_read_file(r.path.c_str(), visit, &error), kIniUnreadable) << r.path;
        EXPECT_NE(error.find(r.path), std::string::npos) << error;
        EXPECT_NE(error.find(r.why), std::string::npos) << error;
    }
    unlink(fifo.c_str());
    unlink(file.c_str());
    rmdir(dir);
}

}  // namespace
