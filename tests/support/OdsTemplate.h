/*
 * Builds OpenDocument spreadsheet packages for tests. OdsContent wraps the caller's table:table
 * XML in a content.xml document, and WriteOds zips it as content.xml beside a fixed mimetype entry
 * and manifest. The order in which WriteOds adds entries makes "mimetype" the first entry, and it
 * is stored uncompressed, which ReadOdsSheet reports as firstEntryIsStoredMimetype.
 */
#pragma once
// Spreadsheet templates written for tests: an OpenDocument package ("mimetype" first and stored,
// a manifest and the given content.xml) around the XML of one or more sheets.

#include <zip.h>

#include <stdexcept>
#include <string>

namespace testsupport {

// content.xml of a spreadsheet whose body holds `tables` (table:table elements).
inline std::string OdsContent(const std::string& tables) {
    // Only the office, style, text and table prefixes are declared here, so markup in `tables`
    // that uses any other prefix has to declare it itself.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
           " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
           " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
           " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.2\">"
           "<office:body><office:spreadsheet>" +
           tables + "</office:spreadsheet></office:body></office:document-content>";
}

// Writes the package to `path`; `content` goes in as content.xml, deflated.
inline void WriteOds(const std::string& path, const std::string& content) {
    static const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
    static const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/><manifest:file-entry "
        "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>";
    int error = 0;
    // ZIP_TRUNCATE makes an existing file at `path` be replaced, not added to.
    zip_t* out = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!out) throw std::runtime_error("cannot create " + path);
    const auto add = [&](const char* name, const std::string& bytes, bool stored) {
        // With 0 as the last argument the buffer is neither copied nor freed, and libzip reads it
        // only at zip_close, so `bytes` must live until then: the two fixed entries are static,
        // and `content` outlives the call.
        zip_source_t* source = zip_source_buffer(out, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(out, name, source, ZIP_FL_ENC_UTF_8) : -1;
        // A source that zip_file_add did not take must be freed here, and zip_discard drops the
        // archive without writing anything.
        if (index < 0) {
            if (source) zip_source_free(source);
            zip_discard(out);
            throw std::runtime_error(std::string("cannot add ") + name + " to " + path);
        }
        if (stored) zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    };
    // The order of these calls sets the entry order, so "mimetype" is the first entry.
    add("mimetype", mimetype, true);
    add("META-INF/manifest.xml", manifest, false);
    add("content.xml", content, false);
    // zip_close does all the writing, so write errors only show here. On failure the archive stays
    // open, so its error text is read before zip_discard.
    if (zip_close(out) != 0) {
        const std::string reason = zip_strerror(out);
        zip_discard(out);
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}

}  // namespace testsupport
