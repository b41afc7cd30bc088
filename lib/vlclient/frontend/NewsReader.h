// The news reader: the items of "news_unicode.txt" as rows of the UI data source "Datasources.News".
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

class UIDataSource;

// Made and loaded once by the game controller at its initialisation. The file is UTF-16LE code units, read
// as they are, marked up as "<item><title>..</title><mm-dd-yy>mm-dd-yy</mm-dd-yy><body>..</body></item>".
class NewsReader {
public:
    static constexpr const char* kFileName = "news_unicode.txt";
    static constexpr const char* kDataSourcePath = "Datasources.News";

    struct Date {
        int month = 0;
        int day = 0;
        int year = 0; // two digits
        // Local midnight of the day, daylight saving time taken as not in force.
        std::time_t time = 0;
        // The calendar fields of that day, normalised.
        std::tm fields{};
    };

    // Fills the UI controller's "Datasources.News" from the file in the working directory; without the data
    // source or the file the list stays empty.
    void Load();
    // Empties the data source and fills it from the file's bytes (an odd last byte is ignored).
    static void LoadBytes(UIDataSource& source, std::string_view bytes);
    // Adds the item's row when it has a title, a readable date and a body.
    static void AddItem(UIDataSource& source, std::u16string_view item);
    // The date of the item; false when it has none or it does not read.
    static bool ParseDate(std::u16string_view item, Date& date);

    UIDataSource* GetDataSource() const { return m_source; }

private:
    UIDataSource* m_source = nullptr;
};
