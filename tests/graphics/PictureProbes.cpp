/*
 * Gives the graphics tests their means to build flat-coloured frames and PNG files, read single
 * pixels and compare colours with a tolerance. Both at() overloads reduce a picture to an Argb
 * word, which near, nearWithin and countNear then compare and the stream operator prints when a
 * check fails. writePng saves a frame to disk for viewing.
 */
#include "PictureProbes.hpp"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace quelvo {

std::ostream& operator<<(std::ostream& out, const Argb& color) {
    char text[16];
    // Colour first, then alpha: 0xffd01010 prints as #D01010/FF.
    std::snprintf(text, sizeof text, "#%06X/%02X", color.value & 0xffffff, color.value >> 24);
    return out << text;
}

bool near(Argb a, Argb b) {
    return nearWithin(a, b, 2);
}

bool nearWithin(Argb a, Argb b, int tolerance) {
    // Walks all four bytes, alpha included, so a transparent pixel does not match an opaque one of
    // the same colour.
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = int(a.value >> shift & 255);
        const int y = int(b.value >> shift & 255);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

Argb rgb(double red, double green, double blue) {
    // Rounds to the nearest level instead of truncating: 0.035 * 255 is 8.925 and becomes 9.
    const auto channel = [](double v) { return std::uint32_t(std::lround(v * 255)); };
    return {0xff000000u | channel(red) << 16 | channel(green) << 8 | channel(blue)};
}

Argb at(const ProgramFrame& frame, int x, int y) {
    return {framePixel(frame, x, y)};
}

Argb at(const StillImage& image, int x, int y) {
    return {image.pixel(x, y)};
}

int countNear(const StillImage& image, const Rect& rect, Argb color, int tolerance) {
    int count = 0;
    // Edges are truncated to whole pixels and the far ones are excluded, so a 10 by 10 rectangle
    // at the origin covers 0 to 9 both ways.
    for (int y = int(rect.y); y < int(rect.maxY()); ++y) {
        for (int x = int(rect.x); x < int(rect.maxX()); ++x) {
            if (nearWithin(at(image, x, y), color, tolerance)) ++count;
        }
    }
    return count;
}

std::shared_ptr<ProgramFrame> solidFrame(int width, int height, std::uint32_t argb) {
    auto frame = std::make_shared<ProgramFrame>(width, height);
    // Each row is reached through row(y), so the fill does not depend on the distance between rows
    // in memory.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame->row(y).data());
        std::fill(row, row + width, argb);
    }
    return frame;
}

Bytes solidPng(int width, int height, std::uint32_t argb) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgba(cairo, (argb >> 16 & 255) / 255.0, (argb >> 8 & 255) / 255.0,
                          (argb & 255) / 255.0, (argb >> 24) / 255.0);
    cairo_paint(cairo);
    cairo_destroy(cairo);
    Bytes file;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo delivers the file in pieces, so each call appends to what is already there.
            auto* out = static_cast<Bytes*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &file);
    cairo_surface_destroy(surface);
    return file;
}

void writePng(const ProgramFrame& frame, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    // The surface borrows the frame's memory without copying it, so the frame must outlive it. The
    // const_cast only satisfies cairo's signature, since writing the PNG just reads the pixels.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::byte*>(frame.bytes().data())),
        CAIRO_FORMAT_ARGB32, frame.width(), frame.height(), int(frame.bytesPerRow()));
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // Released before the status is checked, so the throw below does not leak the surface.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("could not write " + path.string());
}

}  // namespace quelvo
