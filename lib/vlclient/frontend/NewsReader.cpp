// The news reader.
#include "vlclient/frontend/NewsReader.h"

#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIString.h"
#include "ui/core/UITypeIds.h"
#include "vlclient/shell/VorlaneUI.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <string>

namespace {

// Turns the marked-up news text into rows of a UI data source. Load finds the data source, empties
// it and passes the file's bytes to LoadBytes, which decodes them and cuts out one item after
// another; AddItem adds a row only when title, date and body all read. Tags are found by plain
// text search, so they match in exactly this spelling and case, and text outside an item is
// skipped.
constexpr std::u16string_view kItem = u"<item>";
constexpr std::u16string_view kItemEnd = u"</item>";
constexpr std::u16string_view kTitle = u"<title>";
constexpr std::u16string_view kTitleEnd = u"</title>";
constexpr std::u16string_view kDate = u"<mm-dd-yy>";
constexpr std::u16string_view kDateEnd = u"</mm-dd-yy>";
constexpr std::u16string_view kBody = u"<body>";
constexpr std::u16string_view kBodyEnd = u"</body>";

// The text between the first opening tag and the first closing tag after it.
bool Element(std::u16string_view text, std::u16string_view open, std::u16string_view close,
             std::u16string_view& inner)
{
    // For "<title>Hi</title>" the start is 0, the inner text begins at 7, the closing tag is at 9,
    // and the result is the 2 units between. On failure the caller's view is left unchanged.
    const size_t start = text.find(open);
    if (start == std::u16string_view::npos)
        return false;
    const size_t from = start + open.size();
    const size_t end = text.find(close, from);
    if (end == std::u16string_view::npos)
        return false;
    inner = text.substr(from, end - from);
    return true;
}

// The date in the short format of the user's time locale ("%x"); empty when it cannot be formatted.
UIString FormatShortDate(const std::tm& fields)
{
    char buffer[128] = {};
    size_t length = 0;
    // A separate locale object, for time only, leaves the process-wide locale alone. If none can
    // be made, strftime formats under the current locale instead.
    if (locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0))) {
        length = strftime_l(buffer, sizeof(buffer), "%x", &fields, user);
        freelocale(user);
    } else {
        length = std::strftime(buffer, sizeof(buffer), "%x", &fields);
    }
    return UINarrowToWide(std::string_view(buffer, length));
}

} // namespace

void NewsReader::Load()
{
    VorlaneUI* ui = VorlaneUI::Get();
    m_source = ui != nullptr ? static_cast<UIDataSource*>(ui->FindObject(kDataSourcePath, UITypeDataSource))
                             : nullptr;
    if (m_source == nullptr)
        return;
    // Emptied before the file is opened, so a missing file leaves no old rows behind.
    m_source->Clear();
    std::ifstream file(kFileName, std::ios::binary);
    if (!file)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LoadBytes(*m_source, bytes);
}

void NewsReader::LoadBytes(UIDataSource& source, std::string_view bytes)
{
    source.Clear();
    // Little-endian code units up to the first 0 unit, whatever the machine's byte order.
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // The bytes 3C 00 give 0x003C, "<". The casts to uint8_t keep a byte of 0x80 or more from
    // being sign-extended into the other half of the unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit =
            static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    const std::u16string_view view(text);
    size_t position = 0;
    for (;;) {
        const size_t open = view.find(kItem, position);
        if (open == std::u16string_view::npos)
            return;
        const size_t start = open + kItem.size();
        const size_t close = view.find(kItemEnd, start);
        if (close == std::u16string_view::npos)
            return;
        AddItem(source, view.substr(start, close - start));
        // The search resumes at the closing tag itself, which cannot match as an opening one. An
        // item without its own closing tag runs on to the next one found.
        position = close;
    }
}

void NewsReader::AddItem(UIDataSource& source, std::u16string_view item)
{
    std::u16string_view title, body;
    Date date;
    if (!Element(item, kTitle, kTitleEnd, title) || !ParseDate(item, date) ||
        !Element(item, kBody, kBodyEnd, body))
        return;
    // Made only after all three parts have been read, so a rejected item leaves nothing to free.
    auto* row = new UIData;
    row->SetProperty("name", UIString(title));
    row->SetProperty("date", FormatShortDate(date.fields));
    // The time as a decimal number does not depend on the locale, unlike the text in "date".
    row->SetProperty("dateNumeric", UINarrowToWide(std::to_string(static_cast<long long>(date.time))));
    row->SetProperty("body", UIString(body));
    source.AddChild(row);
}

bool NewsReader::ParseDate(std::u16string_view item, Date& date)
{
    std::u16string_view inner;
    if (!Element(item, kDate, kDateEnd, inner))
        return false;
    // The units as 8-bit text for the scan: a unit beyond ASCII can be no digit, sign or dash.
    std::string narrow(inner.size(), '?');
    // Plain narrowing would turn the unit 0x0131 into 0x31, the digit 1; the "?" already in its
    // place stops the scan instead.
    for (size_t i = 0; i < inner.size(); ++i)
        if (inner[i] < 0x80)
            narrow[i] = static_cast<char>(inner[i]);
    // Each number takes at most two characters: "03-15-04" gives 3, 15 and 4. Text after the third
    // number is ignored.
    if (std::sscanf(narrow.c_str(), "%02d-%02d-%02d", &date.month, &date.day, &date.year) != 3)
        return false;
    date.fields = std::tm{};
    date.fields.tm_mday = date.day;
    date.fields.tm_mon = date.month - 1;
    // tm_year counts from 1900, so year 4 becomes 104, which is 2004; tm_mon counts from 0, so
    // March is 2.
    date.fields.tm_year = date.year + 100;
    date.fields.tm_isdst = 0;
    // mktime normalises fields out of range (month 13 is January of the next year).
    date.time = std::mktime(&date.fields);
    return date.time != static_cast<std::time_t>(-1);
}
