/*
 * Tests the LIST and MLSD directory-listing parsers against lines recorded from several FTP
 * servers, and against hand-written variants and faulty lines. Seen turns each DirectoryListing
 * into Item values that hold every field, with the modification time rendered as local text by
 * LocalText. The result is compared with expected vectors, often built from the shared kUnixTree
 * or kPureFtpdMlsdTree through Without and Replaced. LIST results are compared in listing order,
 * while MLSD results are sorted by name first. Most tests also check unparsedLines, which tells a
 * line the parser skips silently apart from a line it reports. MLSD tests hold TZ at Europe/Berlin
 * through a fixture member, because the expected times are local wall-clock text.
 */
#include "remote/ftp_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scoped_env.h"

namespace quillav {
namespace {

using Lines = std::vector<std::string>;
using Type = ListingItemType;

// Every field of a parsed item, the time as local wall-clock text, so that a mismatch shows
// the whole entry.
struct Item {
    std::string name;
    Type type = Type::File;
    // -1 stands for no size. The expectations use it for devices, DOS folders and MLSD entries
    // without a size fact, and a negative MLSD size also shows as -1.
    std::int64_t size = -1;
    std::string target;
    std::string modified;  // "YYYY-MM-DD hh:mm:ss.mmm" local, empty when none
    // The defaulted comparison checks all five fields, so EXPECT_EQ on two Item vectors fails on
    // any field and on any difference in order or count.
    friend bool operator==(const Item&, const Item&) = default;
};

// gtest finds this through argument-dependent lookup and uses it to print an Item in failure
// messages as name, type, size, target and time.
void PrintTo(const Item& item, std::ostream* out) {
    // The array is indexed by the enum's integer value, so this order must match the declaration
    // order of the four ListingItemType values.
    const char* types[] = {"File", "Directory", "Symlink", "Other"};
    *out << "{\"" << item.name << "\", " << types[static_cast<int>(item.type)] << ", " << item.size
         << ", \"" << item.target << "\", \"" << item.modified << "\"}";
}

// Renders the parts returned by DecodeDate and DecodeTime as fixed-width text with milliseconds.
// For example, 00:59:59 with 500 ms gives "00:59:59.500", the same format the expectations hold.
std::string LocalText(DateTime value) {
    const CivilDate date = DecodeDate(value);
    const CivilTime time = DecodeTime(value);
    // Room for the 23 characters of the format plus the terminating zero; snprintf cuts anything
    // longer instead of writing past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year, date.month,
                  date.day, time.hour, time.minute, time.second, time.millisecond);
    return text;
}

// Keeps the parser's order, so the LIST tests check order as well as content. An absent
// modification time becomes an empty string.
std::vector<Item> Seen(const DirectoryListing& listing) {
    std::vector<Item> items;
    for (const ListingItem& item : listing.items) {
        // Aggregate initialisation follows Item's field order: name, type, size, target, then
        // time.
        items.push_back({item.fileName, item.itemType, item.size, item.linkTarget,
                         item.modified ? LocalText(*item.modified) : ""});
    }
    return items;
}

// std::sort is not stable, but only entries with equal names could swap, and each expected vector
// holds every name once.
std::vector<Item> SortedByName(std::vector<Item> items) {
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.name < b.name; });
    return items;
}

// Removes every item whose name is listed. A listed name that matches nothing is ignored without
// error, unlike in Replaced.
std::vector<Item> Without(std::vector<Item> items, const std::vector<std::string>& names) {
    // std::erase_if removes in place and keeps the remaining items in their order.
    std::erase_if(items, [&](const Item& item) {
        return std::find(names.begin(), names.end(), item.name) != names.end();
    });
    return items;
}

// Each named entry replaced by another (whose name may differ).
std::vector<Item> Replaced(std::vector<Item> items,
                           const std::vector<std::pair<std::string, Item>>& replacements) {
    // Replacements apply in the given order, each to the first item with that name. A replacement
    // may carry a new name, as with the Latin-1 entry that a server printed as "?".
    for (const auto& [name, replacement] : replacements) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const Item& item) { return item.name == name; });
        // A name that matches nothing throws, so a misspelt name in an expectation cannot go
        // unnoticed. During the initialisation of a namespace-scope vector such as kRecordedLists,
        // the exception ends the program through std::terminate.
        if (found == items.end()) {
            throw std::logic_error("no entry " + name + " to replace");
        }
        *found = replacement;
    }
    return items;
}

// ---------------------------------------------------------------------------------------------
// Recorded from the fixture servers on 127.0.0.1 (data connection split at LF, so each line
// still ends in CR). The served folder held: names with leading, trailing and double blanks,
// ";" and "=", " -> ", a backslash, "12:30 " in front, UTF-8 "Ümlaut ä.txt" (owned by uid
// 1234), a Latin-1 byte (0xE4), a dot file, an empty and a 5 GB file, a file from 2020,
// folders, symbolic links to a file, to a folder and to nothing, a character device and a FIFO.

const Lines kVsftpdListA = {
    "-rw-r--r--    1 0        0               1 Mar 04  2025  leading blank.txt\r",
    "drwxr-xr-x    4 999      995          4096 Dec 13 01:38 .\r",
    "drwxr-xr-x    4 999      995          4096 Dec 13 01:38 ..\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 .hidden\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 12:30 meeting.txt\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 back\\slash.txt\r",
    "lrwxrwxrwx    1 0        0               7 Mar 04  2025 dangling -> nowhere\r",
    "crw-r--r--    1 0        0               0 Mar 04  2025 dev-null\r",
    "-rw-r--r--    1 0        0               0 Mar 04  2025 empty.bin\r",
    "prw-r--r--    1 0        0               0 Mar 04  2025 fifo\r",
    "drwxr-xr-x    2 0        0            4096 Dec 10 14:15 folder\r",
    "drwxr-xr-x    2 0        0            4096 Mar 04  2025 folder with blank\r",
    "-rw-r--r--    1 0        0        5000000000 Mar 04  2025 large.bin\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 latin1-\xe4.txt\r",
    "lrwxrwxrwx    1 0        0               9 Dec 10 14:15 link-to-file -> plain.txt\r",
    "lrwxrwxrwx    1 0        0               6 Mar 04  2025 link-to-folder -> folder\r",
    "-rw-r--r--    1 0        0               3 Jan 02  2020 old.txt\r",
    "-rw-r--r--    1 0        0              11 Dec 10 14:15 plain.txt\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 semi;colon=x.txt\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 trailing blank.txt \r",
    "-rw-r--r--    1 0        0               1 Dec 10 14:15 with  two blanks.txt\r",
    "-rw-r--r--    1 0        0               1 Mar 04  2025 x -> y.txt\r",
    "-rw-r--r--    1 1234     2345            1 Dec 10 14:15 \xc3\x9cmlaut \xc3\xa4.txt\r",
    "",
};

// Pads the day of month with a blank instead of a zero and widens the id columns. In every line
// the name still starts one blank after the year or time, so " leading blank.txt" keeps exactly
// one leading blank.
const Lines kPureFtpdList = {
    "-rw-r--r--    1 0          0                   1 Mar  4  2025  leading blank.txt\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 12:30 meeting.txt\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 back\\slash.txt\r",
    "lrwxrwxrwx    1 0          0                   7 Mar  4  2025 dangling -> nowhere\r",
    "-rw-r--r--    1 0          0                   0 Mar  4  2025 empty.bin\r",
    "drwxr-xr-x    2 0          0                4096 Dec 10 14:15 folder\r",
    "drwxr-xr-x    2 0          0                4096 Mar  4  2025 folder with blank\r",
    "-rw-r--r--    1 0          0          5000000000 Mar  4  2025 large.bin\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 latin1-\xe4.txt\r",
    "lrwxrwxrwx    1 0          0                   9 Dec 10 14:15 link-to-file -> plain.txt\r",
    "lrwxrwxrwx    1 0          0                   6 Mar  4  2025 link-to-folder -> folder\r",
    "-rw-r--r--    1 0          0                   3 Jan  2  2020 old.txt\r",
    "-rw-r--r--    1 0          0                  11 Dec 10 14:15 plain.txt\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 semi;colon=x.txt\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 trailing blank.txt \r",
    "-rw-r--r--    1 0          0                   1 Dec 10 14:15 with  two blanks.txt\r",
    "-rw-r--r--    1 0          0                   1 Mar  4  2025 x -> y.txt\r",
    "-rw-r--r--    1 1234       2345                1 Dec 10 14:15 \xc3\x9cmlaut \xc3\xa4.txt\r",
    "",
};

// Same entries with a narrower gap after the mode. The device line's size column reads 0, yet the
// expectation for dev-null is -1, while the FIFO keeps its 0.
const Lines kProftpdList = {
    "-rw-r--r--   1 0        0               1 Mar  4  2025  leading blank.txt\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 12:30 meeting.txt\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 back\\slash.txt\r",
    "lrwxrwxrwx   1 0        0               7 Mar  4  2025 dangling -> nowhere\r",
    "crw-r--r--   1 0        0               0 Mar  4  2025 dev-null\r",
    "-rw-r--r--   1 0        0               0 Mar  4  2025 empty.bin\r",
    "prw-r--r--   1 0        0               0 Mar  4  2025 fifo\r",
    "drwxr-xr-x   2 0        0            4096 Dec 10 14:15 folder\r",
    "drwxr-xr-x   2 0        0            4096 Mar  4  2025 folder with blank\r",
    "-rw-r--r--   1 0        0        5000000000 Mar  4  2025 large.bin\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 latin1-\xe4.txt\r",
    "lrwxrwxrwx   1 0        0               9 Dec 10 14:15 link-to-file -> plain.txt\r",
    "lrwxrwxrwx   1 0        0               6 Mar  4  2025 link-to-folder -> folder\r",
    "-rw-r--r--   1 0        0               3 Jan  2  2020 old.txt\r",
    "-rw-r--r--   1 0        0              11 Dec 10 14:15 plain.txt\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 semi;colon=x.txt\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 trailing blank.txt \r",
    "-rw-r--r--   1 0        0               1 Dec 10 14:15 with  two blanks.txt\r",
    "-rw-r--r--   1 0        0               1 Mar  4  2025 x -> y.txt\r",
    "-rw-r--r--   1 1234     2345            1 Dec 10 14:15 \xc3\x9cmlaut \xc3\xa4.txt\r",
    "",
};

// Owner and group appear as names, except on the last line, whose ids map to no name. Both forms
// must parse alike.
const Lines kPyftpdlibList = {
    "-rw-r--r--   1 root     root            1 Mar 04  2025  leading blank.txt\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 .hidden\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 12:30 meeting.txt\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 back\\slash.txt\r",
    "lrwxrwxrwx   1 root     root            7 Mar 04  2025 dangling -> nowhere\r",
    "crw-r--r--   1 root     root            0 Mar 04  2025 dev-null\r",
    "-rw-r--r--   1 root     root            0 Mar 04  2025 empty.bin\r",
    "prw-r--r--   1 root     root            0 Mar 04  2025 fifo\r",
    "drwxr-xr-x   2 root     root         4096 Dec 10 14:15 folder\r",
    "drwxr-xr-x   2 root     root         4096 Mar 04  2025 folder with blank\r",
    "-rw-r--r--   1 root     root     5000000000 Mar 04  2025 large.bin\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 latin1-?.txt\r",
    "lrwxrwxrwx   1 root     root            9 Dec 10 14:15 link-to-file -> plain.txt\r",
    "lrwxrwxrwx   1 root     root            6 Mar 04  2025 link-to-folder -> folder\r",
    "-rw-r--r--   1 root     root            3 Jan 02  2020 old.txt\r",
    "-rw-r--r--   1 root     root           11 Dec 10 14:15 plain.txt\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 semi;colon=x.txt\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 trailing blank.txt \r",
    "-rw-r--r--   1 root     root            1 Dec 10 14:15 with  two blanks.txt\r",
    "-rw-r--r--   1 root     root            1 Mar 04  2025 x -> y.txt\r",
    "-rw-r--r--   1 1234     2345            1 Dec 10 14:15 \xc3\x9cmlaut \xc3\xa4.txt\r",
    "",
};

// pyftpdlib --dos-list (follows links, cannot show the dangling one)
const Lines kPyftpdlibDosList = {
    "03-04-25  05:06AM                    1  leading blank.txt\r",
    "03-04-25  05:06AM                    1 .hidden\r",
    "03-04-25  05:06AM                    1 12:30 meeting.txt\r",
    "03-04-25  05:06AM                    1 back\\slash.txt\r",
    "03-04-25  05:06AM                    0 dev-null\r",
    "03-04-25  05:06AM                    0 empty.bin\r",
    "03-04-25  05:06AM                    0 fifo\r",
    "12-10-26  02:15PM       <DIR>          folder\r",
    "03-04-25  05:06AM       <DIR>          folder with blank\r",
    "03-04-25  05:06AM           5000000000 large.bin\r",
    "03-04-25  05:06AM                    1 latin1-?.txt\r",
    "12-10-26  02:15PM                   11 link-to-file\r",
    "12-10-26  02:15PM       <DIR>          link-to-folder\r",
    "01-02-20  03:04AM                    3 old.txt\r",
    "12-10-26  02:15PM                   11 plain.txt\r",
    "03-04-25  05:06AM                    1 semi;colon=x.txt\r",
    "03-04-25  05:06AM                    1 trailing blank.txt \r",
    "12-10-26  02:15PM                    1 with  two blanks.txt\r",
    "03-04-25  05:06AM                    1 x -> y.txt\r",
    "12-10-26  02:15PM                    1 \xc3\x9cmlaut \xc3\xa4.txt\r",
    "",
};

// Facts come in a different order on each server. The name is everything after the first semicolon
// followed by a blank, which keeps "semi;colon=x.txt" whole and leaves " leading blank.txt" with
// one blank after the separator's.
const Lines kPureFtpdMlsd = {
    "type=file;size=1;modify=20261210141516;UNIX.mode=0644;UNIX.uid=1234;UNIX.gid=2345;unique="
    "fe00ga72342; \xc3\x9cmlaut \xc3\xa4.txt\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72347; .hidden\r",
    "type=OS.unix=slink:;size=6;modify=20250304050607;UNIX.mode=0777;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234d; link-to-folder\r",
    "type=dir;sizd=4096;modify=20250304050607;UNIX.mode=0755;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234a; folder with blank\r",
    "type=file;size=5000000000;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7233d; large.bin\r",
    "type=cdir;sizd=4096;modify=20261213013853;UNIX.mode=0755;UNIX.uid=999;UNIX.gid=995;unique="
    "fe00ga7233a; .\r",
    "type=unknown;size=0;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72350; fifo\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72344; x -> y.txt\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7233f;  leading blank.txt\r",
    "type=OS.unix=slink:;size=7;modify=20250304050607;UNIX.mode=0777;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234e; dangling\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72345; back\\slash.txt\r",
    "type=file;size=0;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7233c; empty.bin\r",
    "type=pdir;sizd=4096;modify=20261213013853;UNIX.mode=0755;UNIX.uid=999;UNIX.gid=995;unique="
    "fe00ga7233a; ..\r",
    "type=unknown;size=0;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234f; dev-null\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72340; trailing blank.txt \r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72346; latin1-\xe4.txt\r",
    "type=dir;sizd=4096;modify=20261210141516;UNIX.mode=0755;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72349; folder\r",
    "type=file;size=3;modify=20200102030405;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72348; old.txt\r",
    "type=file;size=1;modify=20261210141516;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7233e; with  two blanks.txt\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72341; semi;colon=x.txt\r",
    "type=OS.unix=slink:;size=9;modify=20261210141516;UNIX.mode=0777;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234c; link-to-file\r",
    "type=file;size=11;modify=20261210141516;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7233b; plain.txt\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72343; 12:30 meeting.txt\r",
    "",
};

// The type fact sits in the middle, folders have no size, and links are marked "OS.unix=symlink"
// with no target. link-to-file and plain.txt share one unique value, and both entries are
// expected, so entries must not be merged on that fact.
const Lines kProftpdMlsd = {
    "modify=20261210141516;perm=adfr;size=1;type=file;unique=FE00UA72342;UNIX.group=2345;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=1234;UNIX.ownername=ftptest; \xc3\x9cmlaut "
    "\xc3\xa4.txt\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72347;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; .hidden\r",
    "modify=20250304050607;perm=adfr;size=6;type=OS.unix=symlink;unique=FE00UA72349;UNIX.group=0;"
    "UNIX.groupname=ftptest;UNIX.mode=0777;UNIX.owner=0;UNIX.ownername=ftptest; link-to-folder\r",
    "modify=20250304050607;perm=fle;type=dir;unique=FE00UA7234A;UNIX.group=0;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=0;UNIX.ownername=ftptest; folder with blank\r",
    "modify=20250304050607;perm=adfr;size=5000000000;type=file;unique=FE00UA7233D;UNIX.group=0;"
    "UNIX.groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; large.bin\r",
    "modify=20261213013853;perm=flcdmpe;type=cdir;unique=FE00UA7233A;UNIX.group=995;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=999;UNIX.ownername=ftptest; .\r",
    "modify=20250304050607;perm=adfr;size=0;type=file;unique=FE00UA72350;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; fifo\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72344;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; x -> y.txt\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA7233F;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest;  leading blank.txt\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72345;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; back\\slash.txt\r",
    "modify=20250304050607;perm=adfr;size=0;type=file;unique=FE00UA7233C;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; empty.bin\r",
    "modify=20261213013853;perm=flcdmpe;type=pdir;unique=FE00UA7233A;UNIX.group=995;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=999;UNIX.ownername=ftptest; ..\r",
    "modify=20250304050607;perm=adfr;size=0;type=file;unique=FE00UA7234F;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; dev-null\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72340;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; trailing blank.txt \r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72346;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; latin1-\xe4.txt\r",
    "modify=20261210141516;perm=fle;type=dir;unique=FE00UA72349;UNIX.group=0;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=0;UNIX.ownername=ftptest; folder\r",
    "modify=20200102030405;perm=adfr;size=3;type=file;unique=FE00UA72348;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; old.txt\r",
    "modify=20261210141516;perm=adfr;size=1;type=file;unique=FE00UA7233E;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; with  two blanks.txt\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72341;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; semi;colon=x.txt\r",
    "modify=20261210141516;perm=adfr;size=9;type=OS.unix=symlink;unique=FE00UA7233B;UNIX.group=0;"
    "UNIX.groupname=ftptest;UNIX.mode=0777;UNIX.owner=0;UNIX.ownername=ftptest; link-to-file\r",
    "modify=20261210141516;perm=adfr;size=11;type=file;unique=FE00UA7233B;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; plain.txt\r",
    "modify=20250304050607;perm=adfr;size=1;type=file;unique=FE00UA72343;UNIX.group=0;UNIX."
    "groupname=ftptest;UNIX.mode=0644;UNIX.owner=0;UNIX.ownername=ftptest; 12:30 meeting.txt\r",
    "",
};

// pyftpdlib follows symbolic links in MLSD and cannot show the dangling one.
const Lines kPyftpdlibMlsd = {
    "modify=20261210141516;perm=radfwMT;size=1;type=file;unique=fe00ga72342; \xc3\x9cmlaut "
    "\xc3\xa4.txt\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72347; .hidden\r",
    "modify=20261210141516;perm=eldfmMTcp;size=4096;type=dir;unique=fe00ga72349; link-to-folder\r",
    "modify=20250304050607;perm=eldfmMTcp;size=4096;type=dir;unique=fe00ga7234a; folder with "
    "blank\r",
    "modify=20250304050607;perm=radfwMT;size=5000000000;type=file;unique=fe00ga7233d; large.bin\r",
    "modify=20250304050607;perm=radfwMT;size=0;type=file;unique=fe00ga72350; fifo\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72344; x -> y.txt\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga7233f;  leading blank.txt\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72345; back\\slash.txt\r",
    "modify=20250304050607;perm=radfwMT;size=0;type=file;unique=fe00ga7233c; empty.bin\r",
    "modify=20250304050607;perm=radfwMT;size=0;type=file;unique=fe00ga7234f; dev-null\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72340; trailing blank.txt \r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72346; latin1-?.txt\r",
    "modify=20261210141516;perm=eldfmMTcp;size=4096;type=dir;unique=fe00ga72349; folder\r",
    "modify=20200102030405;perm=radfwMT;size=3;type=file;unique=fe00ga72348; old.txt\r",
    "modify=20261210141516;perm=radfwMT;size=1;type=file;unique=fe00ga7233e; with  two "
    "blanks.txt\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72341; semi;colon=x.txt\r",
    "modify=20261210141516;perm=radfwMT;size=11;type=file;unique=fe00ga7233b; link-to-file\r",
    "modify=20261210141516;perm=radfwMT;size=11;type=file;unique=fe00ga7233b; plain.txt\r",
    "modify=20250304050607;perm=radfwMT;size=1;type=file;unique=fe00ga72343; 12:30 meeting.txt\r",
    "",
};

const Lines kPureFtpdMlsdSubfolder = {
    "type=cdir;sizd=4096;modify=20261210141516;UNIX.mode=0755;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga72349; .\r",
    "type=file;size=1;modify=20250304050607;UNIX.mode=0644;UNIX.uid=0;UNIX.gid=0;unique="
    "fe00ga7234b; inner.txt\r",
    "type=pdir;sizd=4096;modify=20261213013853;UNIX.mode=0755;UNIX.uid=999;UNIX.gid=995;unique="
    "fe00ga7233a; ..\r",
    "",
};

// Both lines describe the folder itself or its parent, so the expected result has no items and no
// unparsed lines.
const Lines kProftpdMlsdEmptyFolder = {
    "modify=20250304050607;perm=fle;type=cdir;unique=FE00UA7234A;UNIX.group=0;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=0;UNIX.ownername=ftptest; .\r",
    "modify=20261213013853;perm=flcdmpe;type=pdir;unique=FE00UA7233A;UNIX.group=995;UNIX.groupname="
    "ftptest;UNIX.mode=0755;UNIX.owner=999;UNIX.ownername=ftptest; ..\r",
    "",
};

// These are raw bytes compared byte for byte: the expectations require names to pass through with
// no change of encoding.
const std::string kLatin1Name = "latin1-\xe4.txt";
const std::string kUmlautName = "\xc3\x9cmlaut \xc3\xa4.txt";  // "Ümlaut ä.txt" in UTF-8

// What the Unix-style LIST of the served folder shows, in the servers' order. Devices have no
// size; link targets are as the server printed them.
const std::vector<Item> kUnixTree = {
    {" leading blank.txt", Type::File, 1, "", ""},
    {".hidden", Type::File, 1, "", ""},
    {"12:30 meeting.txt", Type::File, 1, "", ""},
    {"back\\slash.txt", Type::File, 1, "", ""},
    {"dangling", Type::Symlink, 7, "nowhere", ""},
    {"dev-null", Type::Other, -1, "", ""},
    {"empty.bin", Type::File, 0, "", ""},
    {"fifo", Type::Other, 0, "", ""},
    {"folder", Type::Directory, 4096, "", ""},
    {"folder with blank", Type::Directory, 4096, "", ""},
    {"large.bin", Type::File, 5000000000, "", ""},
    {kLatin1Name, Type::File, 1, "", ""},
    {"link-to-file", Type::Symlink, 9, "plain.txt", ""},
    {"link-to-folder", Type::Symlink, 6, "folder", ""},
    {"old.txt", Type::File, 3, "", ""},
    {"plain.txt", Type::File, 11, "", ""},
    {"semi;colon=x.txt", Type::File, 1, "", ""},
    {"trailing blank.txt ", Type::File, 1, "", ""},
    {"with  two blanks.txt", Type::File, 1, "", ""},
    {"x -> y.txt", Type::File, 1, "", ""},
    {kUmlautName, Type::File, 1, "", ""},
};

// One parameter of a recorded-listing suite: the case name used in test names, the recorded lines,
// and the items expected.
struct RecordedCase {
    const char* name;
    // Points at a namespace-scope Lines constant, which outlives every test.
    const Lines* lines;
    // Held by value because most expectations are built on the spot by Without or Replaced.
    std::vector<Item> expected;
};

// Prints only the case name, so a failing parameter does not make gtest dump the struct as raw
// bytes.
void PrintTo(const RecordedCase& recorded, std::ostream* out) {
    *out << recorded.name;
}

// Supplies the test-name suffix. gtest accepts only letters, digits and underscores there, and the
// case names keep to that.
std::string CaseName(const ::testing::TestParamInfo<RecordedCase>& info) {
    return info.param.name;
}

// --- LIST, recorded --------------------------------------------------------------------------

const std::vector<RecordedCase> kRecordedLists = {
    // numeric ids, "Mar 04  2025", "." and ".." (dropped)
    {"vsftpd_list_a", &kVsftpdListA, kUnixTree},
    // no dot files, no device or FIFO, "Mar  4  2025"
    {"pureftpd", &kPureFtpdList, Without(kUnixTree, {".hidden", "dev-null", "fifo"})},
    {"proftpd", &kProftpdList, Without(kUnixTree, {".hidden"})},
    // owner names; the Latin-1 byte came out as "?"
    {"pyftpdlib", &kPyftpdlibList,
     Replaced(kUnixTree, {{kLatin1Name, {"latin1-?.txt", Type::File, 1, "", ""}}})},
    {"pyftpdlib_dos",
     &kPyftpdlibDosList,
     {
         {" leading blank.txt", Type::File, 1, "", ""},
         {".hidden", Type::File, 1, "", ""},
         {"12:30 meeting.txt", Type::File, 1, "", ""},
         {"back\\slash.txt", Type::File, 1, "", ""},
         {"dev-null", Type::File, 0, "", ""},
         {"empty.bin", Type::File, 0, "", ""},
         {"fifo", Type::File, 0, "", ""},
         {"folder", Type::Directory, -1, "", ""},
         {"folder with blank", Type::Directory, -1, "", ""},
         {"large.bin", Type::File, 5000000000, "", ""},
         {"latin1-?.txt", Type::File, 1, "", ""},
         {"link-to-file", Type::File, 11, "", ""},
         {"link-to-folder", Type::Directory, -1, "", ""},
         {"old.txt", Type::File, 3, "", ""},
         {"plain.txt", Type::File, 11, "", ""},
         {"semi;colon=x.txt", Type::File, 1, "", ""},
         {"trailing blank.txt ", Type::File, 1, "", ""},
         {"with  two blanks.txt", Type::File, 1, "", ""},
         {"x -> y.txt", Type::File, 1, "", ""},
         {kUmlautName, Type::File, 1, "", ""},
     }},
};

// Parameterised by RecordedCase; each instantiation runs the LIST parser over one server's
// recording.
class RecordedListTest : public ::testing::TestWithParam<RecordedCase> {};

// Every LIST expectation has an empty time, so the LIST parser is expected to leave the
// modification time unset, and these tests need no fixed time zone.
TEST_P(RecordedListTest, EveryEntryWithEveryField) {
    // The recordings still end each line in CR and end with an empty string after the last LF.
    // Neither may produce an item or a report of its own.
    const DirectoryListing listing = ParseListListing(*GetParam().lines);
    // Compared in order: each LIST expectation follows the server's own order, with dot entries
    // dropped.
    EXPECT_EQ(Seen(listing), GetParam().expected);
    // A recording must parse completely; any line here means real server output was not
    // understood.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

// Registers one test per case, named Servers/RecordedListTest.EveryEntryWithEveryField/ followed
// by the case name.
INSTANTIATE_TEST_SUITE_P(Servers, RecordedListTest, ::testing::ValuesIn(kRecordedLists), CaseName);

TEST(ParseListListing, RecordedSubfolderListings) {
    // A subfolder recording: one entry plus the empty string after the final LF.
    const Lines inner = {"-rw-r--r--   1 0        0               1 Mar  4  2025 inner.txt\r", ""};
    EXPECT_EQ(Seen(ParseListListing(inner)),
              (std::vector<Item>{{"inner.txt", Type::File, 1, "", ""}}));
    // Input made only of the empty trailing piece gives an empty listing with nothing reported.
    const DirectoryListing empty = ParseListListing({""});
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.unparsedLines.empty());
}

// --- LIST, variants and faults ---------------------------------------------------------------

TEST(ParseListListing, UnixVariants) {
    // Unix lines without CR: a "total" line, an entry without a group, one without a link count,
    // "+" and "." suffixes on the mode, and a leap day. They also cover a non-ASCII month, device
    // numbers in the size column, a socket, links with relative, arrow-laden or absent targets,
    // the largest int64 size, and names that look like dates or carry tabs and trailing blanks.
    const Lines lines = {
        "total 123",
        "-rw-r--r--   1 ftp          1024 Jan  1 00:00 no group.txt",
        "-rw-r--r--   1 1000 1000    2048 Feb 29  2024 numeric ids.txt",
        "-rw-r--r-- ftp ftp           512 Feb  2  2022 no link count.txt",
        "drwxr-xr-x+  3 user group   4096 Dec 10 14:15 acl folder",
        "-rw-r--r--.  1 user group      5 Jul  7  2021 selinux.txt",
        "-rw-r--r--   1 user staff      6 M\xc3\xa4r  7 09:30 localized month.txt",
        "crw-rw-rw-   1 root root    1,   3 Mar  4  2025 null",
        "brw-rw----   1 root disk    8,0 Mar  4  2025 sda",
        "srwxrwxrwx   1 user group      0 Mar  4  2025 socket",
        "lrwxrwxrwx   1 user group     10 Mar  4  2025 up -> ../sibling",
        "lrwxrwxrwx   1 user group      6 Mar  4  2025 weird -> a -> b",
        "lrwxrwxrwx   1 user group      6 Mar  4  2025 no arrow",
        "-rw-r--r--   1 user group 9223372036854775807 Mar  4  2025 max.bin",
        "-rw-r--r--   1 user group      1 Mar  4  2025 Dec 10 14:15 date-like name",
        "-rw-r--r--   1 user group      1 Mar  4  2025 \ttab and trailing blanks  ",
    };
    const DirectoryListing listing = ParseListListing(lines);
    // Devices with a major,minor pair get size -1, while the socket keeps its 0. A link splits at
    // the first " -> ", so "weird" targets "a -> b", and a link without an arrow keeps its whole
    // name with an empty target. Only the first date and time are consumed, so "Dec 10 14:15
    // date-like name" stays whole.
    EXPECT_EQ(Seen(listing),
              (std::vector<Item>{
                  {"no group.txt", Type::File, 1024, "", ""},
                  {"numeric ids.txt", Type::File, 2048, "", ""},
                  {"no link count.txt", Type::File, 512, "", ""},
                  {"acl folder", Type::Directory, 4096, "", ""},
                  {"selinux.txt", Type::File, 5, "", ""},
                  {"localized month.txt", Type::File, 6, "", ""},
                  {"null", Type::Other, -1, "", ""},
                  {"sda", Type::Other, -1, "", ""},
                  {"socket", Type::Other, 0, "", ""},
                  {"up", Type::Symlink, 10, "../sibling", ""},
                  {"weird", Type::Symlink, 6, "a -> b", ""},
                  {"no arrow", Type::Symlink, 6, "", ""},
                  {"max.bin", Type::File, std::numeric_limits<std::int64_t>::max(), "", ""},
                  {"Dec 10 14:15 date-like name", Type::File, 1, "", ""},
                  {"\ttab and trailing blanks  ", Type::File, 1, "", ""},
              }));
    // Empty, so the "total" line is skipped silently and every variant counts as understood.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

// They can never be an entry of this folder, so they are left out without making the listing
// incomplete.
TEST(ParseListListing, DotEntriesAndNamesWithSlashAreDropped) {
    // Names "." and "..", and any name containing "/", are dropped without being reported, while
    // "..." is an ordinary name and survives. The last line is in DOS format.
    const Lines lines = {
        "drwxr-xr-x   2 user group   4096 Mar  4  2025 .",
        "drwxr-xr-x   2 user group   4096 Mar  4  2025 ..",
        "-rw-r--r--   1 user group      1 Mar  4  2025 sub/file.txt",
        "-rw-r--r--   1 user group      1 Mar  4  2025 /absolute",
        "lrwxrwxrwx   1 user group      1 Mar  4  2025 a/b -> c",
        "-rw-r--r--   1 user group      1 Mar  4  2025 ...",
        "12-10-26  08:00PM       <DIR>          .",
    };
    const DirectoryListing listing = ParseListListing(lines);
    EXPECT_EQ(Seen(listing), (std::vector<Item>{{"...", Type::File, 1, "", ""}}));
    // The Unix format reads at least as many of these lines as the DOS format does, so Unix is
    // chosen. The DOS "." then counts as a line of the losing format and is reported, even though
    // a DOS reading would have dropped it.
    EXPECT_EQ(listing.unparsedLines, Lines{"12-10-26  08:00PM       <DIR>          ."});
}

TEST(ParseListListing, DosVariants) {
    // DOS lines with two- and four-digit years, "/" as the date separator, 24-hour times with or
    // without seconds, and AM/PM attached, detached or in lower case. They also cover sizes past
    // 32 bits, names with a leading blank, a ".." folder and a lower-case "<dir>".
    const Lines lines = {
        "12-10-26  08:00PM       <DIR>          name\r",
        "12-10-26  10:20AM                   11 plain.txt\r",
        "10-26-2012  20:00       <DIR>          four digit year\r",
        "10-26-2012  20:00:15             1234 with seconds.txt\r",
        "2012-10-26  08:00 PM                5 separate pm.txt\r",
        "12/10/26  08:00pm           5000000000 big.iso\r",
        "12-10-26  08:00PM       <DIR>           leading blank folder\r",
        "12-10-26  08:00PM                   11  leading blank file.txt\r",
        "12-10-26  08:00PM                    0 empty.txt\r",
        "12-10-26  08:00PM       <DIR>          ..\r",
        "12-10-26  08:00PM       <dir>          lower case\r",
    };
    const DirectoryListing listing = ParseListListing(lines);
    // Folders carry no size, hence -1, and ".." is dropped. An extra blank after the size column
    // or after "<DIR>", compared with the other lines, becomes a leading blank of the name: "11
    // leading blank file.txt" gives " leading blank file.txt".
    EXPECT_EQ(Seen(listing), (std::vector<Item>{
                                 {"name", Type::Directory, -1, "", ""},
                                 {"plain.txt", Type::File, 11, "", ""},
                                 {"four digit year", Type::Directory, -1, "", ""},
                                 {"with seconds.txt", Type::File, 1234, "", ""},
                                 {"separate pm.txt", Type::File, 5, "", ""},
                                 {"big.iso", Type::File, 5000000000, "", ""},
                                 {" leading blank folder", Type::Directory, -1, "", ""},
                                 {" leading blank file.txt", Type::File, 11, "", ""},
                                 {"empty.txt", Type::File, 0, "", ""},
                                 {"lower case", Type::Directory, -1, "", ""},
                             }));
    // Every line here counts as DOS, so none is reported.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

TEST(ParseListListing, LinesNotUnderstoodAreReported) {
    // Each line looks like a Unix entry but breaks one rule: a non-numeric size, a size beyond
    // int64, day 32, no name, a name that is only the separator blank, an unknown type letter, or
    // a mode one character too long. Empty, CR-only and blank-only lines are skipped without a
    // report.
    const Lines lines = {
        "-rw-r--r--   1 user group      1 Mar  4  2025 good.txt\r",
        "garbage line\r",
        "-rw-r--r--   1 user group    xyz Mar  4  2025 bad size.txt\r",
        "-rw-r--r--   1 user group 99999999999999999999 Mar  4  2025 too large.bin",
        "-rw-r--r--   1 user group      1 Mar 32  2025 bad day.txt",
        "-rw-r--r--   1 user group      1 Mar  4  2025",
        "-rw-r--r--   1 user group      1 Mar  4  2025 ",
        "xrw-r--r--   1 user group      1 Mar  4  2025 bad type.txt",
        "-rw-r--r--x  1 user group      1 Mar  4  2025 bad mode.txt",
        "",
        "\r",
        "   ",
        "drwxr-xr-x   2 user group   4096 Mar  4 12:00 good folder\r",
    };
    const DirectoryListing listing = ParseListListing(lines);
    // Good lines before and after the faults still parse, so one bad line does not stop parsing.
    EXPECT_EQ(Seen(listing), (std::vector<Item>{
                                 {"good.txt", Type::File, 1, "", ""},
                                 {"good folder", Type::Directory, 4096, "", ""},
                             }));
    // Reported lines lose their trailing CR but keep everything else, including the trailing blank
    // of the empty-name line, and they follow input order.
    EXPECT_EQ(listing.unparsedLines,
              (Lines{
                  "garbage line",
                  "-rw-r--r--   1 user group    xyz Mar  4  2025 bad size.txt",
                  "-rw-r--r--   1 user group 99999999999999999999 Mar  4  2025 too large.bin",
                  "-rw-r--r--   1 user group      1 Mar 32  2025 bad day.txt",
                  "-rw-r--r--   1 user group      1 Mar  4  2025",
                  "-rw-r--r--   1 user group      1 Mar  4  2025 ",
                  "xrw-r--r--   1 user group      1 Mar  4  2025 bad type.txt",
                  "-rw-r--r--x  1 user group      1 Mar  4  2025 bad mode.txt",
              }));
}

TEST(ParseListListing, DosLinesNotUnderstoodAreReported) {
    // DOS faults: an unknown tag in the size column, a size with a thousands separator, and a line
    // with nothing after the time.
    const Lines lines = {
        "12-10-26  08:00PM       <DIR>          folder\r",
        "12-10-26  08:00PM       <JUNCTION>     junction\r",
        "12-10-26  08:00PM                 1,024 comma.txt\r",
        "12-10-26  08:00PM\r",
        "12-10-26  10:20AM                   11 plain.txt\r",
    };
    const DirectoryListing listing = ParseListListing(lines);
    EXPECT_EQ(Seen(listing), (std::vector<Item>{
                                 {"folder", Type::Directory, -1, "", ""},
                                 {"plain.txt", Type::File, 11, "", ""},
                             }));
    // Reported without CR and in input order, while the well-formed folder and file around them
    // parse normally.
    EXPECT_EQ(listing.unparsedLines, (Lines{
                                         "12-10-26  08:00PM       <JUNCTION>     junction",
                                         "12-10-26  08:00PM                 1,024 comma.txt",
                                         "12-10-26  08:00PM",
                                     }));
}

// The format that reads more lines wins; a tie goes to Unix. The loser's lines are reported.
TEST(ParseListListing, FormatThatReadsMoreLinesWins) {
    // The sizes differ only to keep the lines distinct; each of these four lines is understood by
    // exactly one of the two formats.
    const std::string unixA = "-rw-r--r--   1 user group      1 Mar  4  2025 unix-a";
    const std::string unixB = "-rw-r--r--   1 user group      2 Mar  4  2025 unix-b";
    const std::string dosA = "12-10-26  10:20AM                   11 dos-a";
    const std::string dosB = "12-10-26  10:20AM                   12 dos-b";
    // One input, the names expected in order, and the lines expected to be reported.
    struct Case {
        Lines lines;
        std::vector<std::string> names;
        Lines unparsed;
    };
    // In the third case, DOS reads dosA and Unix reads unixA, one line each, so the tie goes to
    // Unix and dosA is reported. When no line is understood, the tie still goes to Unix, which
    // reports every line; an empty input gives nothing.
    const Case cases[] = {
        {{dosA, unixA, dosB}, {"dos-a", "dos-b"}, {unixA}},
        {{unixA, dosA, unixB}, {"unix-a", "unix-b"}, {dosA}},
        {{dosA, unixA}, {"unix-a"}, {dosA}},
        {{"what", "is", "this"}, {}, {"what", "is", "this"}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        const DirectoryListing listing = ParseListListing(c.lines);
        // Only names are compared here; the recorded-case tests cover the other fields.
        std::vector<std::string> names;
        for (const auto& item : listing.items) {
            names.push_back(item.fileName);
        }
        // Streams the case's line count into any failure message.
        EXPECT_EQ(names, c.names) << c.lines.size();
        EXPECT_EQ(listing.unparsedLines, c.unparsed) << c.lines.size();
    }
}

// --- MLSD ------------------------------------------------------------------------------------

// Times are checked as Berlin wall-clock time: 14:15:16 UTC on 10 December is 15:15:16 CET.
class MlsdTest : public ::testing::Test {
  protected:
    // As a member, it is constructed before each test body and destroyed after it, so every
    // LocalText call in a test sees the same zone.
    test::ScopedEnv timeZone_{"TZ", "Europe/Berlin"};
};

// Expected local text for the three modify values in the recordings. Those UTC times fall in
// winter, one hour behind: for example, 141516 becomes 15:15:16 and 050607 becomes 06:06:07.
const std::string k2026 = "2026-12-10 15:15:16.000";
const std::string k2025 = "2025-03-04 06:06:07.000";
const std::string k2020 = "2020-01-02 04:04:05.000";

// pure-ftpd's MLSD of the served folder: folders give "sizd", not "size"; links are not
// followed; device and FIFO are "unknown".
const std::vector<Item> kPureFtpdMlsdTree = {
    {" leading blank.txt", Type::File, 1, "", k2025},
    {".hidden", Type::File, 1, "", k2025},
    {"12:30 meeting.txt", Type::File, 1, "", k2025},
    {"back\\slash.txt", Type::File, 1, "", k2025},
    {"dangling", Type::Symlink, 7, "", k2025},
    {"dev-null", Type::Other, 0, "", k2025},
    {"empty.bin", Type::File, 0, "", k2025},
    {"fifo", Type::Other, 0, "", k2025},
    {"folder", Type::Directory, -1, "", k2026},
    {"folder with blank", Type::Directory, -1, "", k2025},
    {"large.bin", Type::File, 5000000000, "", k2025},
    {kLatin1Name, Type::File, 1, "", k2025},
    {"link-to-file", Type::Symlink, 9, "", k2026},
    {"link-to-folder", Type::Symlink, 6, "", k2025},
    {"old.txt", Type::File, 3, "", k2020},
    {"plain.txt", Type::File, 11, "", k2026},
    {"semi;colon=x.txt", Type::File, 1, "", k2025},
    {"trailing blank.txt ", Type::File, 1, "", k2025},
    {"with  two blanks.txt", Type::File, 1, "", k2026},
    {"x -> y.txt", Type::File, 1, "", k2025},
    {kUmlautName, Type::File, 1, "", k2026},
};

// Returns the MLSD cases as a fresh vector on each call. The expectations for kProftpdMlsd and
// kPyftpdlibMlsd start from kPureFtpdMlsdTree without the dangling link. For kPyftpdlibMlsd,
// followed links become a File of 11 or a Directory of 4096, and folders report 4096.
std::vector<RecordedCase> RecordedMlsdCases() {
    return {
        {"pureftpd", &kPureFtpdMlsd, kPureFtpdMlsdTree},
        // proftpd calls device and FIFO plain files and leaves out the dangling link
        {"proftpd", &kProftpdMlsd,
         Replaced(Without(kPureFtpdMlsdTree, {"dangling"}),
                  {{"dev-null", {"dev-null", Type::File, 0, "", k2025}},
                   {"fifo", {"fifo", Type::File, 0, "", k2025}}})},
        {"pyftpdlib", &kPyftpdlibMlsd,
         Replaced(Without(kPureFtpdMlsdTree, {"dangling"}),
                  {{"dev-null", {"dev-null", Type::File, 0, "", k2025}},
                   {"fifo", {"fifo", Type::File, 0, "", k2025}},
                   {"folder", {"folder", Type::Directory, 4096, "", k2026}},
                   {"folder with blank", {"folder with blank", Type::Directory, 4096, "", k2025}},
                   {"link-to-file", {"link-to-file", Type::File, 11, "", k2026}},
                   {"link-to-folder", {"link-to-folder", Type::Directory, 4096, "", k2026}},
                   {kLatin1Name, {"latin1-?.txt", Type::File, 1, "", k2025}}})},
        {"pureftpd_subfolder", &kPureFtpdMlsdSubfolder, {{"inner.txt", Type::File, 1, "", k2025}}},
        {"proftpd_empty_folder", &kProftpdMlsdEmptyFolder, {}},
    };
}

class RecordedMlsdTest : public ::testing::TestWithParam<RecordedCase> {
  protected:
    // Same zone as MlsdTest, because the TEST_P bodies run on this fixture and their expected
    // times are Berlin wall-clock text.
    test::ScopedEnv timeZone_{"TZ", "Europe/Berlin"};
};

// The servers send MLSD in directory order, so entries are compared sorted by name.
TEST_P(RecordedMlsdTest, EveryEntryWithEveryField) {
    const DirectoryListing listing = ParseMlsdListing(*GetParam().lines);
    // Sorting both sides makes the recording's entry order irrelevant, while "." and ".." must
    // still be absent.
    EXPECT_EQ(SortedByName(Seen(listing)), SortedByName(GetParam().expected));
    // Recordings must parse completely, as with LIST.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

// ValuesIn copies the elements of the vector that RecordedMlsdCases returns.
INSTANTIATE_TEST_SUITE_P(Servers, RecordedMlsdTest, ::testing::ValuesIn(RecordedMlsdCases()),
                         CaseName);

TEST_F(MlsdTest, FactVariants) {
    // Covers mixed-case fact names and type values, a fractional second, link targets after the
    // colon, a device type, an unreadable time and a negative size. Also covered are a name full
    // of semicolons, a fact value with a blank, a fact without "=", and a CR after a trailing
    // blank.
    const Lines lines = {
        "Type=DIR;Modify=20240229235959.5;Size=0; Mixed Case\r",
        "type=OS.unix=slink:/srv/target;size=12; absolute link",
        "type=os.UNIX=symlink:rel/target; relative link",
        "type=OS.unix=chr-1/3;size=0; device",
        "type=unknown;size=0; fifo",
        "type=file;size=3;modify=yesterday; bad time",
        "type=file;size=-1; negative size",
        "type=file;size=1;  two;semi; colons",
        "type=file;UNIX.ownername=John Doe;size=4; owner with blank",
        "type=file;size=1;modify=20240701120000; trailing blank \r",
        "size=5;type=file;perm=r;x-custom; fact without value",
    };
    const DirectoryListing listing = ParseMlsdListing(lines);
    // 23:59:59.5 UTC on a leap day plus one winter hour rolls into the next month at 00:59:59.500,
    // and 12:00:00 UTC plus two summer hours reads 14:00:00.000. An unreadable time leaves the
    // time empty but keeps the entry, and a link without a size fact gets -1. The name starts
    // after the first "; ", so " two;semi; colons" keeps its blank and semicolons.
    EXPECT_EQ(Seen(listing), (std::vector<Item>{
                                 {"Mixed Case", Type::Directory, 0, "", "2024-03-01 00:59:59.500"},
                                 {"absolute link", Type::Symlink, 12, "/srv/target", ""},
                                 {"relative link", Type::Symlink, -1, "rel/target", ""},
                                 {"device", Type::Other, 0, "", ""},
                                 {"fifo", Type::Other, 0, "", ""},
                                 {"bad time", Type::File, 3, "", ""},
                                 {"negative size", Type::File, -1, "", ""},
                                 {" two;semi; colons", Type::File, 1, "", ""},
                                 {"owner with blank", Type::File, 4, "", ""},
                                 {"trailing blank ", Type::File, 1, "", "2024-07-01 14:00:00.000"},
                                 {"fact without value", Type::File, 5, "", ""},
                             }));
    // Every line here is understood; an odd fact value spoils only its own field.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

TEST_F(MlsdTest, CurrentParentAndSlashNamesAreDropped) {
    // cdir and pdir lines are dropped whatever their name, as are "." and ".." and names with "/",
    // while "..hidden" is an ordinary name.
    const Lines lines = {
        "type=cdir;modify=20240101000000; /some/path",
        "type=pdir; ..",
        "type=file;size=1; a/b",
        "type=dir; .",
        "type=file;size=1; ..hidden",
    };
    const DirectoryListing listing = ParseMlsdListing(lines);
    EXPECT_EQ(Seen(listing), (std::vector<Item>{{"..hidden", Type::File, 1, "", ""}}));
    // Dropped lines are not reported, unlike lines that fail to parse.
    EXPECT_EQ(listing.unparsedLines, Lines{});
}

TEST_F(MlsdTest, LinesNotUnderstoodAreReported) {
    // MLSD faults: no type fact, no "; " before the name, a trailing semicolon with no name, plain
    // text, a Unix LIST line, and an empty name after the separator. Empty and CR-only lines are
    // skipped without a report.
    const Lines lines = {
        "type=file;size=1; good\r",
        "size=1;modify=20240101000000; no type\r",
        "type=file;size=1;no-separator",
        "type=file;size=1;",
        "garbage",
        "-rw-r--r--   1 user group      1 Mar  4  2025 unix line",
        "type=file; ",
        "",
        "\r",
    };
    const DirectoryListing listing = ParseMlsdListing(lines);
    // The first line still parses, and the reported lines follow input order without their CR.
    EXPECT_EQ(Seen(listing), (std::vector<Item>{{"good", Type::File, 1, "", ""}}));
    EXPECT_EQ(listing.unparsedLines, (Lines{
                                         "size=1;modify=20240101000000; no type",
                                         "type=file;size=1;no-separator",
                                         "type=file;size=1;",
                                         "garbage",
                                         "-rw-r--r--   1 user group      1 Mar  4  2025 unix line",
                                         "type=file; ",
                                     }));
}

}  // namespace
}  // namespace quillav
