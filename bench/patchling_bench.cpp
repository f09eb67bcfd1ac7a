// The updater's MD5 in memory and over a file named by PATCHLING_MD5_FILE (as md5_file reads it),
// and one download from 127.0.0.1:PATCHLING_FETCH_PORT of PATCHLING_FETCH_PATH.
// scripts/bench_patchling.sh sets them and compares with md5sum and curl.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "patchling/http.h"
#include "patchling/md5.h"

namespace {

void BM_Md5Memory(benchmark::State& state) {
    std::vector<unsigned char> data(size_t(64) << 20);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 2654435761u >> 24);
    for (auto _ : state) {
        patchling::MD5 md5;
        md5.update(data.data(), data.size());
        md5.finalize();
        benchmark::DoNotOptimize(md5.hex());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_Md5Memory)->Unit(benchmark::kMillisecond);

void BM_Md5File(benchmark::State& state) {
    const char* path = std::getenv("PATCHLING_MD5_FILE");
    if (!path) {
        state.SkipWithError("PATCHLING_MD5_FILE not set");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(patchling::md5_file(path));
}
BENCHMARK(BM_Md5File)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Fetch(benchmark::State& state) {
    const char* port = std::getenv("PATCHLING_FETCH_PORT");
    const char* path = std::getenv("PATCHLING_FETCH_PATH");
    const char* local = std::getenv("PATCHLING_FETCH_TO");
    if (!port || !path || !local) {
        state.SkipWithError("PATCHLING_FETCH_PORT, _PATH and _TO not set");
        return;
    }
    patchling::Http_Server server;
    server.host = "127.0.0.1";
    server.port = std::atoi(port);
    // The updater writes only below its current folder, as it does in the installation.
    std::string to = local;
    size_t slash = to.rfind('/');
    if (slash != std::string::npos) {
        if (chdir(to.substr(0, slash + 1).c_str()) != 0) {
            state.SkipWithError("cannot enter the folder of PATCHLING_FETCH_TO");
            return;
        }
        to = to.substr(slash + 1);
    }
    for (auto _ : state) {
        patchling::Http_DropSideFiles(to);
        patchling::Http_Result r = patchling::Http_Fetch(server, path, to);
        if (!r.ok) state.SkipWithError(r.fatal.c_str());
    }
    patchling::Http_DropSideFiles(to);
}
BENCHMARK(BM_Fetch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
