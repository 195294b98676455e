// The page the web console serves, built into the program: every file of
// page/ and the chart library the build takes from npm, so `ddhost web`
// needs no network and no files at run time. Generated at build time by
// embed_assets.cmake.
#pragma once

#include <span>
#include <string_view>

namespace veltra::ddhost::web {

struct Asset {
    std::string_view path;  // as requested: "/", "/app.js", "/vendor/uPlot.esm.js"
    std::string_view type;  // Content-Type
    std::string_view bytes;
};

std::span<const Asset> PageAssets();

}  // namespace veltra::ddhost::web
