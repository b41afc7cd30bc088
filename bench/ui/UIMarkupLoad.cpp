// Markup loading (tokenizing, creating objects, setting attributes, linking) beside TinyXML parsing the same
// text into its document tree: generated pages, and the shipped pages hud.ui and options.ui as the game
// loads them (within the shipped root, texts read once outside the timing for both); and template rows built
// per data item.
#include "support/Median.h"
#include "support/ThreadClock.h"
#include "testkit/SourceTree.h"
#include "testkit/ui/FakeTextureCanvas.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIData.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILoaderExtension.h"
#include "ui/core/UILog.h"
#include "ui/core/UIManager.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"
#include "utils/FileSource.h"
#include "vlclient/map/OverheadMap.h"
#include "vlclient/map/WeatherOverlay.h"
#include "vlclient/objects/GameObjectView.h"
#include "vlclient/shell/GameMarkupProperties.h"
#include "vlclient/terminals/FlashOpacityEffector.h"
#include "vlclient/terminals/RepeatingLocationEffector.h"
#include "vlclient/terminals/WinkOnEffector.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Quiet()
{
    UILog::Instance().SetWriter([](std::string_view) {});
}

// A page of n rows, each a page with a text and an unknown gauge of six attributes.
std::string MakePageMarkup(int rows)
{
    std::string markup = "<Page name='Root' Size='800,600'>\n";
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        markup += "  <Page name='Row" + n + "' Location='0," + n + "' Size='200,20' Opacity='0.5'>\n";
        markup += "    <Text name='Label' LocalText='Row \\<" + n + "\\>'>Row " + n + "</Text>\n";
        markup += "    <Gauge name='G' a='1' b='2' c='3' d='4' e='5'/>\n";
        markup += "  </Page>\n";
    }
    return markup + "</Page>\n";
}

void BM_LoadPageMarkup(benchmark::State& state)
{
    Quiet();
    const std::string markup = MakePageMarkup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        UILoader loader;
        UIObjectList tops;
        loader.LoadFromBuffer(markup, tops, false);
        UILoader::ReleaseUnreferenced(tops);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markup.size()));
    state.SetItemsProcessed(state.iterations() * (state.range(0) * 3 + 1));
}
BENCHMARK(BM_LoadPageMarkup)->Arg(100)->Arg(2000);

// The reference: TinyXML parsing the same text into its document tree.
void BM_TinyXmlParse(benchmark::State& state)
{
    const std::string markup = MakePageMarkup(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TiXmlDocument document;
        document.Parse(markup.c_str());
        if (document.Error())
            state.SkipWithError(document.ErrorDesc());
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markup.size()));
}
BENCHMARK(BM_TinyXmlParse)->Arg(100)->Arg(2000);

// A shipped page loaded as the game loads it: included in the shipped root page (ui_root.ui), which holds the
// styles, cursors and data sources the page refers to, with the fonts and the control faces it includes
// (ui_font.ui, overhead_font.ui and widget_styles.ui) and none of the other pages. The texts are read from
// data/startup once; loads read them from memory.
class ShippedPageInRoot final : public FileSource {
public:
    explicit ShippedPageInRoot(const std::string& page)
    {
        for (const char* name : {"ui_font.ui", "overhead_font.ui", "widget_styles.ui", page.c_str()})
            m_files[name] = ReadShipped(name);
        // The root without the includes of the other pages.
        std::istringstream lines(ReadShipped("ui_root.ui"));
        for (std::string line; std::getline(lines, line);) {
            const size_t open = line.find("<include>");
            if (open != std::string::npos &&
                m_files.count(line.substr(open + 9, line.find("</include>") - open - 9)) == 0)
                continue;
            root += line + "\n";
        }
    }
    bool ReadWholeFile(InternedName name, std::string& contents) override
    {
        const auto file = m_files.find(name.Text());
        if (file == m_files.end())
            return false;
        contents = file->second;
        return true;
    }
    // The texts as TinyXML reads them: the same markup, its backslash escapes written as XML's character
    // references (TinyXML knows no backslash escape).
    std::vector<std::string> AsXml() const
    {
        std::vector<std::string> texts{Xml(root)};
        for (const auto& [name, text] : m_files)
            texts.push_back(Xml(text));
        return texts;
    }
    size_t Bytes() const
    {
        size_t bytes = root.size();
        for (const auto& [name, text] : m_files)
            bytes += text.size();
        return bytes;
    }

    std::string root;

private:
    static std::string ReadShipped(const std::string& name)
    {
        std::ifstream file(testkit::DataDir() + "/startup/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static std::string Xml(const std::string& markup)
    {
        std::string xml;
        for (size_t i = 0; i < markup.size(); ++i) {
            if (markup[i] != '\\' || i + 1 == markup.size()) {
                xml += markup[i];
                continue;
            }
            const char escaped = markup[++i];
            xml += escaped == '\''  ? "&apos;"
                   : escaped == '"' ? "&quot;"
                   : escaped == '<' ? "&lt;"
                   : escaped == '>' ? "&gt;"
                   : escaped == '&' ? "&amp;"
                                    : std::string(1, escaped);
        }
        return xml;
    }

    std::map<std::string, std::string> m_files;
};

struct ShippedPage {
    const char* file;
    const char* page; // the page the file holds, under the root
};
constexpr ShippedPage kShippedPages[] = {{"hud.ui", "hud"}, {"options.ui", "VideoOptions"}};

// Every image the markup names, as the game's textures stand for them (the UI manager keeps each canvas).
class AnyImage final : public UICanvasFactory {
public:
    UICanvas* CreateCanvas(const UIString&, const UIString& name) override
    {
        return new testkit::FakeTextureCanvas(UIWideToNarrow(name), 256, 256);
    }
};

// The allocator gathers the small blocks freed so far into larger ones when a large block is next asked for:
// asked here, outside the timing, so that neither side pays for gathering what the other's teardown freed.
void GatherFreedBlocks()
{
    void* large = std::malloc(16 * 1024);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// The page loaded, and (in turn, so that a change of the machine's load falls on both) TinyXML parsing the
// same texts (the root and what it includes) into document trees: the reference. Each one's thread time is
// kept; the iteration time is the load's, and the ratio is of the two medians.
void BM_ShippedPageBesideTinyXml(benchmark::State& state)
{
    const ShippedPage& shipped = kShippedPages[state.range(0)];
    ShippedPageInRoot files(shipped.file);
    const std::vector<std::string> xml = files.AsXml();
    const testkit::FreshUIManager manager;
    AnyImage images;
    UIManager::Instance().AddCanvasFactory(&images);
    // What the game's UI controller gives its loader: the names its own code reads, its widget tags and its
    // effectors.
    DeclareGameMarkupProperties();
    size_t objects = 0, reports = 0;
    bool parsed = true;
    std::vector<double> loads, parses;
    // The log is written in parts; a report is a line.
    std::string firstReport;
    const UILog::Writer previous =
        UILog::Instance().SetWriter([&reports, &firstReport](std::string_view text) {
            if (reports == 0)
                firstReport += text;
            reports += static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        });
    for (auto _ : state) {
        GatherFreedBlocks();
        double start = bench_support::ThreadSeconds();
        {
            UILoader loader;
            loader.SetFileSource(&files);
            loader.RegisterExtension(GameObjectView::kTag, &GameObjectView::LoaderExtension());
            loader.RegisterExtension(OverheadMap::kTag, &OverheadMap::LoaderExtension());
            loader.RegisterExtension(WeatherOverlay::kTag, &WeatherOverlay::LoaderExtension());
            loader.RegisterExtension("WinkOnEffector", &UIStandardLoader<WinkOnEffector>::Instance());
            loader.RegisterExtension("FlashOpacityEffector",
                                     &UIStandardLoader<FlashOpacityEffector>::Instance());
            loader.RegisterExtension("RepeatingLocationEffector",
                                     &UIStandardLoader<RepeatingLocationEffector>::Instance());
            UIObjectList tops;
            loader.LoadFromBuffer(files.root, tops, false);
            const UIBaseObject* page =
                tops.empty() ? nullptr : tops.front()->GetObjectFromPath(shipped.page, UITypePage);
            objects = page != nullptr ? static_cast<size_t>(page->GetChildCount()) : 0;
            UILoader::ReleaseUnreferenced(tops);
        }
        GatherFreedBlocks();
        const double middle = bench_support::ThreadSeconds();
        for (const std::string& text : xml) {
            TiXmlDocument document;
            document.Parse(text.c_str());
            parsed = parsed && !document.Error();
            benchmark::DoNotOptimize(document.RootElement());
        }
        const double end = bench_support::ThreadSeconds();
        state.SetIterationTime(middle - start);
        loads.push_back(middle - start);
        parses.push_back(end - middle);
    }
    UILog::Instance().SetWriter(previous);
    // The page is in the root with its windows, and nothing of it was reported: the game's own path.
    if (objects < 10 || !parsed)
        state.SkipWithError("the shipped page did not load, or TinyXML did not read it");
    else if (reports != 0)
        state.SkipWithError(
            ("the shipped page's load reported " + std::to_string(reports) + " lines, first: " + firstReport)
                .c_str());
    state.SetLabel(shipped.file);
    state.counters["report_lines"] =
        benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
    state.counters["tinyxml_us"] = bench_support::Median(parses) * 1e6;
    state.counters["ratio_to_tinyxml"] = bench_support::Median(parses) > 0.0
                                             ? bench_support::Median(loads) / bench_support::Median(parses)
                                             : 0.0;
    state.counters["load_average"] = bench_support::LoadAverage();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * files.Bytes()));
}
BENCHMARK(BM_ShippedPageBesideTinyXml)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TemplateRowPerItem(benchmark::State& state)
{
    Quiet();
    UITemplate row;
    row.SetProperty("Template", u"<Page name='Row' Size='$W$,20'><Text name='Label'>$Caption$</Text>"
                                u"<Text name='Value' LocalText='$Value$'/></Page>");
    UIData* item = new UIData;
    item->Attach(static_cast<UIBaseObject*>(nullptr));
    item->SetProperty("W", u"120");
    item->SetProperty("Caption", u"Alpha");
    item->SetProperty("Value", u"42");
    item->SetProperty("Row.Opacity", u"0.75");
    UITemplateCache cache;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Instantiate(item, row, nullptr));
    cache.Clear();
    item->Detach(static_cast<UIBaseObject*>(nullptr));
}
BENCHMARK(BM_TemplateRowPerItem);

} // namespace
