/*
 * Writes a caller-supplied table as a CSV file in the exports directory under the app data dir and
 * returns the written path as text. export_csv resolves the data dir. write_export then validates
 * the name, creates the directory, builds the document and writes it.
 */
#include "commands/export.hpp"

#include <system_error>

#include "paths.hpp"
#include "util/csv_export.hpp"
#include "util/file_io.hpp"
#include "util/text.hpp"

namespace orvanta::commands {

namespace {

Result<std::string> write_export(std::filesystem::path const& data, std::string const& filename,
                                 std::vector<std::string> const& headers,
                                 std::vector<std::vector<std::string>> const& rows)
{
    // Blank names, and names with control or hidden characters, are rejected before any path
    // handling.
    if (text::is_blank(filename)) return fail(AppError::invalid_input("导出文件名不能为空"));
    if (has_control_character(filename) || text::has_hidden_character(filename))
        return fail(AppError::invalid_input("非法文件名"));
    // The target path is built only from this component, never from filename itself.
    auto file_name = last_path_component(filename);
    if (!file_name) return fail(AppError::invalid_input("非法文件名"));
    TRY_VOID(require_short_name(*file_name));

    auto const dir = data / EXPORTS_DIR_NAME;
    std::error_code error;
    // create_directories does not fail when the directory already exists; only a set error code
    // stops the export.
    std::filesystem::create_directories(dir, error);
    if (error) return fail(AppError::from_errno(error.value()));

    // The whole document is built before writing, so a CSV error leaves no file behind.
    auto content = TRY(csv_document(headers, rows));
    auto const target = dir / *file_name;
    TRY_VOID(write_file(target, content));
    return text::path_text(target);
}

}  // namespace

Result<std::string> export_csv(AppHandle const& app, std::string filename, std::vector<std::string> headers,
                               std::vector<std::vector<std::string>> rows)
{
    auto data = TRY(app_data_dir(app.data_dir));
    return write_export(data, filename, headers, rows);
}

}  // namespace orvanta::commands
