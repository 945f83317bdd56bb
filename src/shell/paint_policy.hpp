#pragma once
// How the page is painted. Without a GPU, WebKit's accelerated compositing
// runs on Mesa's software GL (llvmpipe), where the page's web process was
// seen dying in the compositor thread; there the page is painted without
// acceleration.

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvanta::shell {

enum class PaintPolicy {
    // WebKit's own choice; the web view's setting is left alone.
    Default,
    // WebKit's hardware acceleration policy "never".
    Never,
};

// The folder whose render nodes ("renderD128", ...) stand for a GPU.
inline constexpr char const* GPU_DEVICE_DIR = "/dev/dri";

// Never when `device_dir` holds no render node or `libgl_always_software`
// (the value of LIBGL_ALWAYS_SOFTWARE, nothing when it is unset) forces
// software GL the way Mesa reads it; Default otherwise.
PaintPolicy paint_policy(std::filesystem::path const& device_dir,
                         std::optional<std::string_view> libgl_always_software);

}  // namespace orvanta::shell
