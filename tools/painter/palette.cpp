// The 8-bit writer: a picture painted in full colour is reduced to a palette of 256 colours of
// its own and written as an uncompressed 8-bit bitmap.
//
// The reduction is median cut followed by a few rounds of k-means, both over the picture's
// distinct colours weighted by how many pixels carry each. Pure black, and any colour that the
// caller names, are palette entries of their own that the refinement never moves, so those
// pixels come out exactly as painted. Every pixel takes its nearest palette entry; there is no
// error diffusion, which would scatter other colours into the black field around a shape. The
// steps are fixed and seedless, so a picture gives the same bytes on every run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include "painter.h"

namespace painter {

namespace {

constexpr int PALETTE_SIZE = 256;
constexpr int REFINE_ROUNDS = 12;

struct Weighted {
  unsigned rgb;
  uint32_t count;
};

int channel(unsigned rgb, int c) { return (rgb >> (16 - 8 * c)) & 0xFF; }

long distance(unsigned a, unsigned b) {
  long d = 0;
  for (int c = 0; c < 3; ++c) {
    long e = channel(a, c) - channel(b, c);
    d += e * e;
  }
  return d;
}

// The nearest entry; on a tie the lower index, so an exact entry always wins its own colour.
int nearest(const std::vector<unsigned>& palette, unsigned rgb) {
  int best = 0;
  long best_d = distance(palette[0], rgb);
  for (int i = 1; i < static_cast<int>(palette.size()) && best_d > 0; ++i) {
    long d = distance(palette[i], rgb);
    if (d < best_d) best = i, best_d = d;
  }
  return best;
}

// A run of colours [begin, end) of the list being cut, with its weighted error about its mean.
struct Box {
  size_t begin, end;
  double error;
};

double box_error(const std::vector<Weighted>& colours, size_t begin, size_t end) {
  double n = 0, sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
  for (size_t i = begin; i < end; ++i) {
    for (int c = 0; c < 3; ++c) {
      double v = channel(colours[i].rgb, c);
      sum[c] += v * colours[i].count;
      sq[c] += v * v * colours[i].count;
    }
    n += colours[i].count;
  }
  double e = 0;
  for (int c = 0; c < 3; ++c) e += sq[c] - sum[c] * sum[c] / n;
  return e;
}

unsigned weighted_mean(const std::vector<Weighted>& colours, size_t begin, size_t end) {
  uint64_t n = 0, sum[3] = {0, 0, 0};
  for (size_t i = begin; i < end; ++i) {
    for (int c = 0; c < 3; ++c) sum[c] += uint64_t(channel(colours[i].rgb, c)) * colours[i].count;
    n += colours[i].count;
  }
  unsigned rgb = 0;
  for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | unsigned((sum[c] + n / 2) / n);
  return rgb;
}

// Median cut: splits the box with the largest error along its widest-spread channel at the
// weighted median, until there are `wanted` boxes or no box holds two colours.
std::vector<unsigned> median_cut(std::vector<Weighted> colours, int wanted) {
  std::vector<Box> boxes{{0, colours.size(), box_error(colours, 0, colours.size())}};
  while (static_cast<int>(boxes.size()) < wanted) {
    int pick = -1;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
      if (boxes[i].end - boxes[i].begin > 1 && (pick < 0 || boxes[i].error > boxes[pick].error)) pick = i;
    if (pick < 0) break;
    Box box = boxes[pick];
    // The channel with the largest weighted variance.
    int axis = 0;
    double best = -1;
    for (int c = 0; c < 3; ++c) {
      double n = 0, sum = 0, sq = 0;
      for (size_t i = box.begin; i < box.end; ++i) {
        double v = channel(colours[i].rgb, c);
        n += colours[i].count, sum += v * colours[i].count, sq += v * v * colours[i].count;
      }
      double var = sq - sum * sum / n;
      if (var > best) best = var, axis = c;
    }
    std::sort(colours.begin() + box.begin, colours.begin() + box.end, [axis](const Weighted& a, const Weighted& b) {
      int va = channel(a.rgb, axis), vb = channel(b.rgb, axis);
      return va != vb ? va < vb : a.rgb < b.rgb;
    });
    uint64_t total = 0, run = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    size_t cut = box.begin + 1;
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      run += colours[i].count;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    boxes[pick] = {box.begin, cut, box_error(colours, box.begin, cut)};
    boxes.push_back({cut, box.end, box_error(colours, cut, box.end)});
  }
  std::vector<unsigned> means;
  for (const Box& b : boxes) means.push_back(weighted_mean(colours, b.begin, b.end));
  return means;
}

void put16(std::FILE* f, uint16_t v) { std::fputc(v & 0xFF, f), std::fputc(v >> 8, f); }
void put32(std::FILE* f, uint32_t v) {
  for (int i = 0; i < 4; ++i) std::fputc((v >> (8 * i)) & 0xFF, f);
}

}  // namespace

void Canvas::write_bmp8(const std::string& path, const std::vector<unsigned>& exact) const {
  std::vector<unsigned> pixels(size_t(width_) * height_);
  std::map<unsigned, uint32_t> histogram;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) ++histogram[pixels[size_t(y) * width_ + x] = pixel(x, y)];

  // The fixed entries: black first, then the named colours.
  std::vector<unsigned> palette{0x000000};
  for (unsigned rgb : exact)
    if (std::find(palette.begin(), palette.end(), rgb & 0xFFFFFF) == palette.end()) palette.push_back(rgb & 0xFFFFFF);
  const size_t fixed = palette.size();
  if (fixed > PALETTE_SIZE) throw std::runtime_error("painter: too many fixed colours for " + path);

  std::vector<Weighted> others;
  for (auto [rgb, count] : histogram)
    if (std::find(palette.begin(), palette.end(), rgb) == palette.end()) others.push_back({rgb, count});

  const int room = PALETTE_SIZE - static_cast<int>(fixed);
  if (static_cast<int>(others.size()) <= room) {
    // Few enough colours: every one keeps an entry of its own.
    for (const Weighted& w : others) palette.push_back(w.rgb);
  } else {
    std::vector<unsigned> free = median_cut(others, room);
    palette.insert(palette.end(), free.begin(), free.end());
    // Refinement: each free entry moves to the weighted mean of the colours nearest to it.
    for (int round = 0; round < REFINE_ROUNDS; ++round) {
      std::vector<uint64_t> sum(palette.size() * 3, 0), n(palette.size(), 0);
      for (const Weighted& w : others) {
        int i = nearest(palette, w.rgb);
        for (int c = 0; c < 3; ++c) sum[i * 3 + c] += uint64_t(channel(w.rgb, c)) * w.count;
        n[i] += w.count;
      }
      bool moved = false;
      for (size_t i = fixed; i < palette.size(); ++i) {
        if (!n[i]) continue;
        unsigned rgb = 0;
        for (int c = 0; c < 3; ++c) rgb = (rgb << 8) | unsigned((sum[i * 3 + c] + n[i] / 2) / n[i]);
        moved = moved || rgb != palette[i];
        palette[i] = rgb;
      }
      if (!moved) break;
    }
    std::sort(palette.begin() + fixed, palette.end());
  }

  std::map<unsigned, uint8_t> index;
  for (auto [rgb, count] : histogram) index[rgb] = static_cast<uint8_t>(nearest(palette, rgb));
  // Black and the named colours must come out exactly as painted.
  for (size_t i = 0; i < fixed; ++i) {
    auto it = index.find(palette[i]);
    if (it != index.end() && palette[it->second] != palette[i])
      throw std::runtime_error("painter: a fixed colour lost its entry in " + path);
  }
  palette.resize(PALETTE_SIZE, 0x000000);

  const int row = (width_ + 3) / 4 * 4;
  const uint32_t image_size = static_cast<uint32_t>(row * height_);
  const uint32_t offset = 14 + 40 + 4 * PALETTE_SIZE;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("painter: cannot write " + path);
  // File header, then a 40-byte info header: one plane, 8 bits, no compression, and a palette
  // of 256 entries, all of them counted in biClrUsed.
  std::fputc('B', f), std::fputc('M', f);
  put32(f, offset + image_size), put16(f, 0), put16(f, 0), put32(f, offset);
  put32(f, 40), put32(f, width_), put32(f, height_), put16(f, 1), put16(f, 8);
  put32(f, 0), put32(f, image_size), put32(f, 2835), put32(f, 2835), put32(f, PALETTE_SIZE), put32(f, 0);
  for (unsigned rgb : palette) std::fputc(rgb & 0xFF, f), std::fputc((rgb >> 8) & 0xFF, f), std::fputc(rgb >> 16, f), std::fputc(0, f);
  for (int y = height_ - 1; y >= 0; --y) {
    int x = 0;
    for (; x < width_; ++x) std::fputc(index[pixels[size_t(y) * width_ + x]], f);
    for (; x < row; ++x) std::fputc(0, f);
  }
  if (std::fclose(f) != 0) throw std::runtime_error("painter: cannot write " + path);
}

}  // namespace painter
