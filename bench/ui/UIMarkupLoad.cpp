// Markup loading (tokenizing, creating objects, setting attributes, linking) beside TinyXML parsing the same
// text into its document tree, and template rows built per data item.
#include "ui/core/UIData.h"
#include "ui/core/UILoader.h"
#include "ui/core/UILog.h"
#include "ui/core/UITemplate.h"
#include "ui/core/UITemplateCache.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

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
