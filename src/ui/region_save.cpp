#include "ui/region_save.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "base/error_stop.hpp"
#include "base/indexed_array.hpp"
#include "base/text_file.hpp"
#include "ui/graphics.hpp"
#include "ui/mouse.hpp"

namespace ui {
namespace {

// One image as GetImage stores it; the size fits the 16-bit count of one block.
struct SavedImage {
    std::unique_ptr<std::uint8_t[]> block;
    std::uint16_t size = 0;
};

base::IndexedArray<std::vector<SavedImage>, FirstRegionSlot, LastRegionSlot> slots;

// Screen copies whose files could not be written (a full disk, a folder that cannot be written),
// held here instead, by the files' base name: the screen they cover still comes back.
std::map<std::string, std::vector<std::vector<std::uint8_t>>> screensInMemory;

struct Strip {
    const char* suffix;
    int top;
    int bottom;
};
constexpr Strip Strips[3] = {{"_1", 0, 160}, {"_2", 161, 320}, {"_3", 321, 479}};

constexpr int HeapOverflowCode = 203;
constexpr int DiskReadErrorCode = 100;

// The block holds a whole image of the strip's size, header included.
bool IsStripImage(const std::vector<std::uint8_t>& block, const Strip& strip) {
    const int width = GetMaxX() + 1;
    const int height = strip.bottom - strip.top + 1;
    return block.size() == ImageSize(0, strip.top, GetMaxX(), strip.bottom) && block.size() >= 4 &&
           (block[0] | block[1] << 8) == width - 1 && (block[2] | block[3] << 8) == height - 1;
}

std::unique_ptr<std::uint8_t[]> Allocate(std::size_t size, const char* what) {
    try {
        return std::make_unique<std::uint8_t[]>(size);
    } catch (const std::bad_alloc&) {
        base::RuntimeErrorStop(HeapOverflowCode, "cannot allocate", what, "heap overflow");
    }
}

}  // namespace

void SaveRegion(int x1, int y1, int x2, int y2, int slot) {
    HidePointer();
    SavedImage image;
    image.size = static_cast<std::uint16_t>(ImageSize(x1, y1, x2, y2));
    image.block = Allocate(image.size, "screen region");
    GetImage(x1, y1, x2, y2, image.block.get());
    slots[slot].push_back(std::move(image));
    ShowPointer();
}

void RestoreRegion(int x, int y, int slot) {
    HidePointer();
    std::vector<SavedImage>& stack = slots[slot];
    if (!stack.empty()) {
        PutImage(x, y, stack.back().block.get(), CopyPut);
        stack.pop_back();
        if (stack.empty()) stack.shrink_to_fit();
    }
    ShowPointer();
}

void SaveScreenToFiles(const std::string& base) {
    HidePointer();
    std::vector<std::vector<std::uint8_t>> images;
    bool written = true;
    for (const Strip& strip : Strips) {
        std::vector<std::uint8_t>& image =
            images.emplace_back(ImageSize(0, strip.top, GetMaxX(), strip.bottom));
        GetImage(0, strip.top, GetMaxX(), strip.bottom, image.data());
        if (!written) continue;
        const std::string name = base + strip.suffix;
        base::RegisterTemporaryFile(name);
        base::TextFile file;
        base::CreateWholeFile(file, name, image.size());
        base::WriteText(file, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        written = !base::FinishWholeFile(file).Failed();
    }
    screensInMemory.erase(base);
    if (!written) {
        for (const Strip& strip : Strips) {
            if (base::FileExists(base + strip.suffix)) base::DeleteFileChecked(base + strip.suffix);
        }
        screensInMemory[base] = std::move(images);
    }
    ShowPointer();
}

void RestoreScreenFromFiles(const std::string& base) {
    HidePointer();
    const auto held = screensInMemory.find(base);
    for (std::size_t k = 0; k < std::size(Strips); ++k) {
        const Strip& strip = Strips[k];
        if (held != screensInMemory.end()) {
            PutImage(0, strip.top, held->second[k].data(), CopyPut);
            continue;
        }
        const std::string name = base + strip.suffix;
        const std::vector<std::uint8_t> block =
            base::ReadBinaryFile(name, ImageSize(0, strip.top, GetMaxX(), strip.bottom));
        // A strip cut short or not written by SaveScreenToFiles would make PutImage read past the
        // block: stop as on a failed read instead.
        if (!IsStripImage(block, strip))
            base::RuntimeErrorStop(DiskReadErrorCode, "cannot read", name, "not a screen strip");
        PutImage(0, strip.top, block.data(), CopyPut);
    }
    ShowPointer();
}

void DeleteScreenFiles(const std::string& base) {
    if (screensInMemory.erase(base) > 0) return;
    for (const Strip& strip : Strips) base::DeleteFileChecked(base + strip.suffix);
}

void DiscardSavedRegions() {
    for (int slot = FirstRegionSlot; slot <= LastRegionSlot; ++slot)
        std::vector<SavedImage>().swap(slots[slot]);
    screensInMemory.clear();
}

std::size_t SavedRegionCount() {
    std::size_t count = 0;
    for (int slot = FirstRegionSlot; slot <= LastRegionSlot; ++slot) count += slots[slot].size();
    return count;
}

std::size_t SavedRegionBytes() {
    std::size_t bytes = 0;
    for (int slot = FirstRegionSlot; slot <= LastRegionSlot; ++slot) {
        for (const SavedImage& image : slots[slot]) bytes += image.size;
    }
    return bytes;
}

}  // namespace ui
