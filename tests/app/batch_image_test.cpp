// Micrographs read from files (every kind of PNG and TIFF a camera or a program saves, decoded to
// the samples written) and the batch tool's --image and --simulate as a user calls them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/micrograph.hpp"
#include "support/batch_tool.hpp"
#include "support/image_files.hpp"
#include "support/synthetic_micrograph.hpp"
#include "support/work_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::TiffSamples;
using testsupport::WorkDir;

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The samples a reader gave, as doubles.
std::vector<double> SamplesOf(const app::Micrograph& m) {
    std::vector<double> values;
    const std::size_t n = static_cast<std::size_t>(m.width) * m.height;
    for (std::size_t i = 0; i < n; ++i) {
        if (m.type == core::SampleType::UInt8) values.push_back(m.samples[i]);
        if (m.type == core::SampleType::UInt16)
            values.push_back(reinterpret_cast<const std::uint16_t*>(m.samples.data())[i]);
        if (m.type == core::SampleType::Float32)
            values.push_back(reinterpret_cast<const float*>(m.samples.data())[i]);
    }
    return values;
}

TEST(Micrograph, EachKindOfFileGivesTheSamplesWritten) {
    const int w = 5, h = 3;
    std::vector<double> grey, rgb, greyOfRgb;
    for (int i = 0; i < w * h; ++i) {
        grey.push_back(i * 17 % 251);
        for (const int c : {0, 1, 2}) rgb.push_back((i * 31 + c * 7) % 251);
        greyOfRgb.push_back(std::floor((rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] + 1) / 3));
    }
    std::vector<double> wide, fractional;
    for (const double v : grey) {
        wide.push_back(v * 257);
        fractional.push_back(v / 8 - 3.25);
    }
    struct Case {
        const char* kind;
        std::string bytes;
        core::SampleType type;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"PNG, 8-bit grey", testsupport::PngBytes(w, h, 8, 1, grey), core::SampleType::UInt8, grey},
        {"PNG, 16-bit grey", testsupport::PngBytes(w, h, 16, 1, wide), core::SampleType::UInt16, wide},
        {"PNG, 8-bit colour: the channels' mean", testsupport::PngBytes(w, h, 8, 3, rgb),
         core::SampleType::UInt8, greyOfRgb},
        {"TIFF, 8-bit grey", testsupport::TiffBytes(w, h, TiffSamples::UInt8, 1, grey),
         core::SampleType::UInt8, grey},
        {"TIFF, 16-bit grey, big-endian", testsupport::TiffBytes(w, h, TiffSamples::UInt16, 1, wide, true),
         core::SampleType::UInt16, wide},
        {"TIFF, 32-bit float", testsupport::TiffBytes(w, h, TiffSamples::Float32, 1, fractional),
         core::SampleType::Float32, fractional},
        {"TIFF, 8-bit colour", testsupport::TiffBytes(w, h, TiffSamples::UInt8, 3, rgb),
         core::SampleType::UInt8, greyOfRgb},
    };
    WorkDir work;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WriteFile(work.root / "image", c.bytes);
        app::Micrograph m;
        ASSERT_EQ(app::ReadMicrograph((work.root / "image").string(), m), "");
        EXPECT_EQ(m.width, w);
        EXPECT_EQ(m.height, h);
        EXPECT_EQ(m.type, c.type);
        EXPECT_EQ(SamplesOf(m), c.expected);
    }
}

TEST(Micrograph, WhatItCannotReadIsRefusedWithTheReason) {
    WorkDir work;
    const std::string png = testsupport::PngBytes(4, 4, 8, 1, std::vector<double>(16, 3));
    std::string huge = testsupport::PngBytes(1, 1, 8, 1, {0});
    huge[16] = '\x01';  // IHDR's width: 16.7 million pixels wide (its CRC no longer matches either)
    struct Case {
        const char* kind;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"a text file", "T2,T4,T6,T8\r\n", "neither a PNG nor a TIFF"},
        {"a PNG cut short", png.substr(0, png.size() - 20), "not a PNG it can read"},
        {"a PNG far too wide", huge, "not a PNG it can read"},
        {"a TIFF of signed samples",
         [] {
             std::string t = testsupport::TiffBytes(2, 2, TiffSamples::UInt16, 1, {1, 2, 3, 4});
             const std::size_t at = t.rfind(std::string("\x53\x01\x03\x00\x01\x00\x00\x00\x01\x00", 10));
             t[at + 8] = 2;  // SampleFormat: signed
             return t;
         }(),
         "16-bit signed samples"},
        {"an empty file", "", "neither a PNG nor a TIFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        WriteFile(work.root / "image", c.bytes);
        app::Micrograph m;
        const std::string why = app::ReadMicrograph((work.root / "image").string(), m);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // Not there, a folder, a FIFO without a writer (refused at once, not waited on).
    fs::create_directory(work.root / "folder.png");
    ASSERT_EQ(::mkfifo((work.root / "fifo.png").c_str(), 0600), 0);
    for (const auto& [name, reason] : {std::pair{"none.png", "cannot open it: No such file or directory"},
                                       std::pair{"folder.png", "cannot open it: Is a directory"},
                                       std::pair{"fifo.png", "cannot open it: not a regular file"}}) {
        app::Micrograph m;
        EXPECT_EQ(app::ReadMicrograph((work.root / name).string(), m), reason) << name;
    }
}

// A drawn T8 pattern as a 16-bit PNG and as a float TIFF of the same samples.
struct DrawnPattern {
    testsupport::MicrographSpec spec;
    testsupport::Micrograph m;
    double vx = 0;
    double vy = 0;
};

DrawnPattern Drawn() {
    DrawnPattern d;
    d.spec.phase = 4;
    d.spec.layerSpacing = 28.4;
    d.spec.turn = 63;
    d.spec.vq = 3;
    d.spec.vp = 6;
    d.spec.width = d.spec.height = 512;
    d.spec.originX = 251.7;
    d.spec.originY = 262.2;
    d.m = testsupport::MakeMicrograph(d.spec);
    testsupport::PositionOf(d.m, d.spec.vp, testsupport::InPlaneOfQ(d.spec.phase, d.spec.vq), d.vx, d.vy);
    return d;
}

TEST(BatchImage, ReadsTheFrameAndRanksTheSpotAsked) {
    WorkDir work;
    const DrawnPattern d = Drawn();
    const std::vector<double> samples(d.m.samples.begin(), d.m.samples.end());
    WriteFile(work.root / "g.png", testsupport::PngBytes(d.m.width, d.m.height, 16, 1, samples));
    WriteFile(work.root / "g.tif",
              testsupport::TiffBytes(d.m.width, d.m.height, TiffSamples::Float32, 1, samples));
    const std::string spot = std::to_string(d.vx + 1.5) + "," + std::to_string(d.vy - 1);
    const testsupport::BatchOutcome png =
        testsupport::RunBatchTool("--image g.png --phase T8 --spot " + spot + " --json - 2>/dev/null", false);
    ASSERT_EQ(png.status, 0);
    const nlohmann::json result = nlohmann::json::parse(png.output);
    EXPECT_EQ(result["image"]["format"], "PNG");
    EXPECT_EQ(result["image"]["bitsPerSample"], 16);
    const nlohmann::json& fit = result["fit"];
    const double axisError =
        std::fmod(std::fabs(fit["tenFoldAxis"].get<double>() - d.m.axisDegrees) + 90, 180) - 90;
    EXPECT_LT(std::fabs(axisError), 0.1);
    EXPECT_NEAR(fit["layerSpacing"].get<double>() / d.m.layerSpacing, 1, 1e-3);
    EXPECT_NEAR(fit["origin"][0].get<double>(), d.spec.originX, 0.1);
    EXPECT_EQ(result["phaseCheck"]["bestPhase"], "T8");
    EXPECT_EQ(result["rankedPhase"], "T8");
    // The ranking is of the spot nearest the point, and names V first.
    const nlohmann::json& ranking = result["ranking"];
    ASSERT_TRUE(ranking.is_object());
    const nlohmann::json& ranked = result["spots"][ranking["spot"].get<int>() - 1];
    EXPECT_LT(std::hypot(ranked["x"].get<double>() - d.vx, ranked["y"].get<double>() - d.vy), 1.0);
    EXPECT_EQ(ranking["ranking"][0]["qNumber"], d.spec.vq);
    EXPECT_EQ(ranking["ranking"][0]["p"], d.spec.vp);
    EXPECT_EQ(ranked["best"]["qNumber"], d.spec.vq);
    // The same samples in a float TIFF give the same spots and frame, to the bit.
    const testsupport::BatchOutcome tiff =
        testsupport::RunBatchTool("--image g.tif --phase T8 --spot " + spot + " --json - 2>/dev/null", false);
    ASSERT_EQ(tiff.status, 0);
    const nlohmann::json fromTiff = nlohmann::json::parse(tiff.output);
    EXPECT_EQ(fromTiff["spots"], result["spots"]);
    EXPECT_EQ(fromTiff["fit"], result["fit"]);
    EXPECT_EQ(fromTiff["image"]["format"], "TIFF");
    // Without a phase: the frame and the check, no ranking.
    const nlohmann::json bare =
        nlohmann::json::parse(testsupport::RunBatchTool("--image g.png --json -", false).output);
    EXPECT_TRUE(bare["ranking"].is_null());
    EXPECT_TRUE(bare["spots"][0]["best"].is_null());
}

TEST(BatchImage, RefusalsAndClashes) {
    WorkDir work;
    testsupport::MicrographSpec tenFold;
    tenFold.kind = testsupport::MicrographKind::TenFold;
    tenFold.width = tenFold.height = 512;
    tenFold.originX = tenFold.originY = 256;
    const testsupport::Micrograph m = testsupport::MakeMicrograph(tenFold);
    WriteFile(work.root / "ten.png",
              testsupport::PngBytes(m.width, m.height, 16, 1,
                                    std::vector<double>(m.samples.begin(), m.samples.end())));
    WriteFile(work.root / "text.png", "no image");
    struct Case {
        std::string arguments;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"--image ten.png --json out.json", 2,
         "refused the image ten.png: no two-fold frame: no periodic direction"},
        {"--image text.png --json out.json", 2, "refused text.png: neither a PNG nor a TIFF"},
        {"--image none.png --json out.json", 1, "cannot read none.png: cannot open it"},
        {"--image ten.png --json ten.png", 2, "--json ten.png and the image ten.png are one file"},
        {"--image ten.png --spot 1,2 --json -", 2, "--spot ranks against a phase"},
        {"--image ten.png --phase T8 --spot 1 --json -", 2, "--spot takes the point as X,Y"},
        {"--image ten.png --csv x.csv --json -", 2, "--csv goes with runs"},
        {"--image ten.png", 2, "--image gives its results with --json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto before = work.Files();
        const testsupport::BatchOutcome outcome = testsupport::RunBatchTool(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_NE(outcome.output.find(c.said), std::string::npos) << outcome.output;
        EXPECT_EQ(work.Files(), before);
    }
}

TEST(BatchSimulate, GivesThePatternOfTheZoneAxis) {
    WorkDir work;
    const testsupport::BatchOutcome outcome =
        testsupport::RunBatchTool("--phase T2 --simulate 1,0,0,0,0,0 --kv 0 --json - 2>/dev/null", false);
    ASSERT_EQ(outcome.status, 0);
    const nlohmann::json pattern = nlohmann::json::parse(outcome.output);
    EXPECT_EQ(pattern["phase"], "T2");
    EXPECT_EQ(pattern["zoneAxis"], nlohmann::json::parse("[1,0,0,0,0,0]"));
    EXPECT_EQ(pattern["settings"]["kv"], 0.0);
    ASSERT_GT(pattern["reflections"].size(), 10u);
    // Strongest first, and none further from the (flat) sphere than the shape widths kept.
    double previous = 2;
    for (const nlohmann::json& r : pattern["reflections"]) {
        EXPECT_LE(r["intensity"].get<double>(), previous);
        previous = r["intensity"].get<double>();
        EXPECT_LE(std::fabs(r["excitationError"].get<double>()), 0.03 + 1e-12);
    }
    // The picture: the window's screen with the pattern over its drawing area, the strongest named.
    const testsupport::BatchOutcome picture =
        testsupport::RunBatchTool("--phase T4 --simulate 2,-2,-3,0,3,3 --json /dev/null --png sim.png");
    ASSERT_EQ(picture.status, 0) << picture.output;
    EXPECT_EQ(work.Read("sim.png").substr(0, 8), "\x89PNG\r\n\x1A\n");
    for (const char* arguments :
         {"--phase T2 --simulate 1,0,0 --json -", "--phase T2 --simulate 1,0,0,0,0,0 --gmax 99 --json -",
          "--simulate 1,0,0,0,0,0 --json -", "--phase T2 --gmax 1 --json -"}) {
        const testsupport::BatchOutcome refused = testsupport::RunBatchTool(arguments);
        EXPECT_EQ(refused.status, 2) << arguments << ": " << refused.output;
    }
}

}  // namespace
