// Parsing and writing a 5 MB setup-definition-like document (20,000 elements with attributes)
// against libxml2 parsing and writing the same bytes. libxml2 is linked into this benchmark only.
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <string>

namespace {

// A definition: directories of files with the attributes the installer keeps, a licence text,
// some shortcuts; about 250 bytes per element.
const std::string& Document()
{
    // Built once, on first use, so that all the benchmarks work on the same bytes and the returned
    // reference stays valid for streams attached to it.
    static const std::string document = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<setup name=\"Demo &amp; Co\" version=\"1.2.3\" adminrights=\"0\">\n"
                          "<licence>";
        for (int i = 0; i < 200; ++i)
            xml += "Permission is granted to use this product, subject to the terms below.\n";
        xml += "</licence>\n";
        // Counts dir and file elements, but not setup or licence. A full directory adds 51, so 392
        // of them make 19,992, and the last one holds only 7 files to reach 20,000.
        int elements = 0;
        for (int d = 0; elements < 20000; ++d) {
            xml += "<dir name=\"{programfiles}/Demo/data" + std::to_string(d) + "\">\n";
            ++elements;
            for (int f = 0; f < 50 && elements < 20000; ++f, ++elements) {
                std::string n = std::to_string(d * 50 + f);
                // Numbers run on across directories: d = 2, f = 3 gives n = 103, filestart 4218983
                // and filesize 4147. The quoted component also gives the parsers entities to
                // decode and the writers characters to escape.
                xml += "  <file name=\"resource_" + n + ".dat\" filestart=\"" +
                       std::to_string(uint64_t(d * 50 + f) * 40961) + "\" filesize=\"" +
                       std::to_string(4096 + f * 17) +
                       "\" md5=\"0123456789ABCDEF0123456789ABCDEF\" version=\"1.0." + n +
                       "\" flags=\"overwrite,keep\" component=\"main &quot;core&quot;\" "
                       "description=\"Data file " + n + " of the demo product\" "
                       "target=\"{app}/data/resource_" + n + ".dat\"/>\n";
            }
            xml += "</dir>\n";
        }
        return xml + "</setup>\n";
    }();
    return document;
}

// The document's bytes in a memory stream, shared rather than copied.
void Attach(YMemoryStream& stream, const std::string& bytes)
{
    // The cast only satisfies AttachBuffer's signature: the callers just read from the stream. The
    // string must outlive the stream, which the static document does.
    stream.AttachBuffer(const_cast<char*>(bytes.data()), int(bytes.size()));
}

void YXMLParse(benchmark::State& state)
{
    const std::string& bytes = Document();
    for (auto _ : state) {
        // Stream and root are new in each pass, so reading starts at the first byte and the tree's
        // destruction is timed too, as xmlFreeDoc is in Libxml2Parse.
        YMemoryStream stream;
        Attach(stream, bytes);
        YXMLItem root;
        benchmark::DoNotOptimize(root.Load(stream));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["document_bytes"] = double(bytes.size());
}

// Writes the parsed document compact (argument 1) or indented (0).
void YXMLWrite(benchmark::State& state)
{
    YMemoryStream source;
    Attach(source, Document());
    YXMLItem root;
    // Parsed once, ahead of the loop, so that only writing is timed.
    root.Load(source);
    int64_t written = 0;
    for (auto _ : state) {
        YMemoryStream stream;
        root.WriteDocument(stream, state.range(0) != 0, "utf-8");
        // Compact and indented output differ in length, so the byte rate uses the size actually
        // written. Each pass writes the same tree, so the last size holds for all.
        written = stream.GetSize();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * written);
}

void Libxml2Parse(benchmark::State& state)
{
    const std::string& bytes = Document();
    for (auto _ : state) {
        // With a null encoding libxml2 goes by the document's own XML declaration.
        xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), "bench.xml", nullptr, 0);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void Libxml2Write(benchmark::State& state)
{
    const std::string& bytes = Document();
    xmlDocPtr doc = xmlReadMemory(bytes.data(), int(bytes.size()), "bench.xml", nullptr, 0);
    for (auto _ : state) {
        xmlChar* out = nullptr;
        int size = 0;
        // libxml2 allocates a new buffer on each call and leaves it to the caller, so it is freed
        // within the pass.
        xmlDocDumpMemoryEnc(doc, &out, &size, "utf-8");
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
    // Counts the source document's bytes, whereas YXMLWrite counts its output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(YXMLParse)->Unit(benchmark::kMillisecond);
BENCHMARK(YXMLWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2Write)->Unit(benchmark::kMillisecond);
