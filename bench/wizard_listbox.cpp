// Times the IMEI-sized work of the sorted list box: 100,000 sorted inserts of random
// 15-digit IMEIs and 100,000 exact searches, on a real list view (offscreen).
#include "wizard/base/ListBox.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 100000;

// Builds count strings of 15 random decimal digits from the shared generator, so the output
// depends only on the seed and the order of calls.
std::vector<std::string> RandomImeis(int count, std::mt19937_64& random)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<std::string> imeis;
    imeis.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string imei(15, '0');
        for (char& c : imei)
            c = static_cast<char>('0' + digit(random));
        imeis.push_back(std::move(imei));
    }
    return imeis;
}

// Returns the time one call to work takes, in seconds, read from the monotonic clock so that clock
// adjustments do not skew it.
template <class Work> double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Sets the platform only when the caller has not chosen one. It must happen before
    // QApplication is constructed, which reads the platform at start-up.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The fixed seed makes both lists the same on every run; absent is drawn from the same stream
    // right after imeis.
    std::mt19937_64 random(20240601);
    const std::vector<std::string> imeis = RandomImeis(kItems, random);
    const std::vector<std::string> absent = RandomImeis(kItems / 10, random);

    CListBox list(nullptr, true, false);
    list.resize(300, 400);
    list.show();
    QApplication::processEvents();

    const double insert = Seconds([&] {
        for (const std::string& imei : imeis)
            list.AddString(imei);
    });
    QApplication::processEvents(); // the view lays the items out once

    int found = 0;
    const double find = Seconds([&] {
        for (int i = 0; i < kItems; ++i) {
            // Every tenth search (i = 9, 19, ...) uses absent[i / 10], so 10,000 of the 100,000
            // lookups use separately drawn strings. The other 90,000 are strings that were
            // inserted.
            const std::string& text = i % 10 == 9 ? absent[static_cast<std::size_t>(i / 10)]
                                                  : imeis[static_cast<std::size_t>(i)];
            if (list.FindStringExact(0, text) >= 0)
                ++found;
        }
    });

    // A second list box that is never shown, so bulk insertion is timed without the first box's
    // view.
    CListBox bulk(nullptr, true, false);
    const double addMany = Seconds([&] { bulk.AddStrings(imeis); });

    std::string joined;
    const double collect = Seconds([&] {
        for (int i = 0; i < list.GetCount(); ++i) {
            if (!joined.empty())
                joined += ',';
            joined += list.GetText(i);
        }
    });

    bool ordered = true;
    // Checks that adjacent texts never decrease in byte order, which means AddString kept the list
    // sorted.
    for (int i = 1; i < list.GetCount(); ++i)
        ordered = ordered && list.GetText(i - 1) <= list.GetText(i);

    std::printf("%d sorted AddString calls:   %.3f s\n", kItems, insert);
    std::printf("%d FindStringExact calls:    %.3f s (%d found)\n", kItems, find, found);
    std::printf("AddStrings of %d items:      %.3f s\n", kItems, addMany);
    std::printf("GetText of every item:           %.3f s\n", collect);
    std::printf("items %d, in order: %s\n", list.GetCount(), ordered ? "yes" : "NO");
    return ordered && list.GetCount() == kItems ? 0 : 1;
}
