/*
 * Writes and reads a binary file of prepared pictures: the magic bytes, then two sections (drawn
 * pictures, then derived sheets), each a count followed by every picture's name, size, pixel
 * format, mask word and 64-byte-aligned raw pixels, and last an 8-byte check sum over everything
 * before it. Reading checks the file against the game's own picture list, in order, name by name
 * and size by size. The resulting images point straight into one shared block of the file's bytes
 * instead of copying their pixels. LoadPreparedSurfaces draws the pictures from the artwork
 * instead when no file is found or the file is refused. The digest functions hash each picture's
 * pixels so that a pinned list can be compared with what is drawn now.
 */
#include "render/prepared_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/data_folder.h"
#include "platform/printable.h"

namespace tw {

namespace {

// Compared byte for byte with the start of the file before the check sum is even computed.
constexpr char kMagic[8] = {'T', 'W', 'P', 'I', 'X', '\x01', '\r', '\n'};
// Largest width or height accepted on reading (16384).
constexpr uint32_t kMaxSide = 1 << 14;
// PutPixels pads the output to this boundary, and Reader::Image skips the same padding measured
// from the file's start; since FileBytes allocates at this alignment, every image's first pixel
// lands 64-aligned in memory.
constexpr size_t kAlign = 64;  // where each picture's pixels start

// Four interleaved FNV-1a lanes over 64-bit words, then the tail bytes: fast
// enough to check the whole file at every start, and any damaged byte shows.
uint64_t CheckSum(const unsigned char* data, size_t size) {
  constexpr uint64_t kPrime = 0x100000001b3ULL;
  uint64_t lane[4] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL, 0x9ce484222325cbf2ULL, 0x2325cbf29ce48422ULL};
  size_t at = 0;
  // Each pass feeds one 8-byte word to each lane; e.g. for 70 bytes, two passes cover 64 and the
  // six tail bytes are folded in one at a time below.
  for (; at + 32 <= size; at += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      // memcpy, so words at any offset are read without an unaligned access.
      std::memcpy(&w, data + at + static_cast<size_t>(8 * k), 8);
      lane[k] = (lane[k] ^ w) * kPrime;
    }
  }
  uint64_t h = lane[0];
  for (int k = 1; k < 4; ++k) h = (h ^ lane[k]) * kPrime;
  for (; at < size; ++at) h = (h ^ data[at]) * kPrime;
  return h ^ size;
}

// Only these 32-bit formats are written or read, which is what lets every row be stored as exactly
// width x 4 bytes.
bool PlainFormat(uint32_t format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

// Host byte order; the reader takes the same bytes back with memcpy.
void Put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

void PutPixels(std::string& out, const QImage& img) {
  // Zero bytes up to the next multiple of 64 from the string's start, e.g. 100 bytes grow to 128.
  // Rows then go out without the image's own row padding, so the stride on reading is width x 4.
  out.resize((out.size() + kAlign - 1) / kAlign * kAlign, '\0');
  for (int y = 0; y < img.height(); ++y)
    out.append(reinterpret_cast<const char*>(img.constScanLine(y)), static_cast<size_t>(img.width()) * 4);
}

// The file's bytes, read into memory at a 64-byte boundary and shared by the
// images that show its pixels; freed when the last of them goes. Read, not
// mapped: a file rewritten in place while the game runs (as an install over a
// running game does) would pull the pages from under a mapping and kill the
// game at its next drawing.
struct FileBytes {
  unsigned char* data = nullptr;
  size_t size = 0;
  // One hold belongs to the reader itself (dropped by Drop in ReadPreparedPictures); each image
  // made by Reader::Image adds one.
  std::atomic<int> users{1};
  // aligned_alloc wants a size that is a multiple of the alignment, hence RoundUp (1000 becomes
  // 1024); data stays null if allocation fails, which the caller checks.
  explicit FileBytes(size_t n) : data(static_cast<unsigned char*>(std::aligned_alloc(kAlign, RoundUp(n)))), size(n) {}
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() { std::free(data); }
  void Release() {
    if (--users == 0) delete this;
  }
  // The QImage cleanup callback: each image, when it goes, gives back its hold.
  static void Cleanup(void* info) { static_cast<FileBytes*>(info)->Release(); }
  static size_t RoundUp(size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
};

// The largest file the picture list can need: every picture and sheet with a
// mask, the longest name and the most padding. A bigger file is not ours, and
// is refused before a byte of it is read.
size_t LargestFile(const std::vector<std::tuple<std::string, int, int>>* expected) {
  // The magic bytes and the trailing check sum.
  size_t most = sizeof kMagic + 8;
  for (int part = 0; part < 2; ++part) {
    most += 4;
    for (const auto& [name, width, height] : expected[part])
      most += 4 + 256 + 4 * 4 + 2 * (kAlign + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  }
  return most;
}

// Reads forward through the file's bytes; every read is bounds-checked.
struct Reader {
  const unsigned char* begin;
  const unsigned char* at;
  const unsigned char* end;
  FileBytes* bytes;
  bool Take(void* dst, size_t n) {
    // Compares the bytes left with n instead of forming at + n, so a huge n cannot push the
    // pointer past the buffer.
    if (static_cast<size_t>(end - at) < n) return false;
    std::memcpy(dst, at, n);
    at += n;
    return true;
  }
  bool U32(uint32_t& v) { return Take(&v, 4); }
  bool Image(QImage& img, uint32_t w, uint32_t h, uint32_t format) {
    const size_t row = static_cast<size_t>(w) * 4;
    // Padding up to the next 64-byte offset from the file's start; e.g. at offset 100 the pad is
    // 28.
    const size_t pad = (kAlign - static_cast<size_t>(at - begin) % kAlign) % kAlign;
    if (static_cast<size_t>(end - at) < pad) return false;
    at += pad;
    // Divides rather than multiplying row by h, so the test cannot overflow; row is nonzero
    // because the caller has already refused a zero width.
    if (static_cast<size_t>(end - at) / row < h) return false;
    // Read-only pixels straight from the file's bytes: a surface that is
    // drawn on gets its own copy at the first drawing, as it would anyway.
    ++bytes->users;
    img = QImage(at, static_cast<int>(w), static_cast<int>(h), static_cast<qsizetype>(row),
                 static_cast<QImage::Format>(format), &FileBytes::Cleanup, bytes);
    at += row * h;
    return !img.isNull();
  }
};

// Sets the message and returns false, so each failure is a single return.
bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

}  // namespace

bool WritePreparedPictures(const std::string& path, const PreparedPictures& pictures, std::string& error) {
  // The magic first, then the drawn pictures and derived sheets in the order the reader expects
  // them.
  std::string out(kMagic, sizeof kMagic);
  for (const auto* section : {&pictures.drawn, &pictures.derived}) {
    Put32(out, static_cast<uint32_t>(section->size()));
    for (const DrawnPicture& d : *section) {
      const QImage& img = d.picture.img;
      const bool hasMask = !d.mask.img.isNull();
      // A mask must also be plain and exactly the picture's size, since the reader reads it with
      // the picture's width and height.
      if (!PlainFormat(img.format()) ||
          (hasMask && (!PlainFormat(d.mask.img.format()) || d.mask.img.size() != img.size())))
        return Fail(error, "picture " + d.name + " is not a plain 32-bit image");
      Put32(out, static_cast<uint32_t>(d.name.size()));
      out += d.name;
      Put32(out, static_cast<uint32_t>(img.width()));
      Put32(out, static_cast<uint32_t>(img.height()));
      Put32(out, static_cast<uint32_t>(img.format()));
      // Low bit: a mask follows; bits from 8 up: its format. Zero means no mask.
      Put32(out, hasMask ? (static_cast<uint32_t>(d.mask.img.format()) << 8) | 1 : 0);
      PutPixels(out, img);
      if (hasMask) PutPixels(out, d.mask.img);
    }
  }
  // The sum covers the magic too and goes last, so the reader checks everything before the final
  // eight bytes.
  const uint64_t sum = CheckSum(reinterpret_cast<const unsigned char*>(out.data()), out.size());
  out.append(reinterpret_cast<const char*>(&sum), 8);

  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves any existing file as it was.
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()) || !file.commit())
    return Fail(error, "cannot write " + path + ": " + file.errorString().toStdString());
  return true;
}

bool ReadPreparedPictures(const std::string& path, PreparedPictures& out, std::string& error) {
  // Emptied first, so after any failure out holds no pictures; LoadPreparedSurfaces relies on that
  // to draw them instead.
  out = {};
  // What the file must hold, in order: name, width, height.
  std::vector<std::tuple<std::string, int, int>> expected[2];
  std::map<std::string, std::pair<int, int>> sizes;
  for (const PictureEntry& e : PictureList()) {
    expected[0].emplace_back(e.name, e.width, e.height);
    sizes[e.name] = {e.width, e.height};
  }
  // A derived sheet takes its source picture's size; at() throws if a sheet names a source missing
  // from the list.
  for (const auto& [name, source] : DerivedSheetNames())
    expected[1].emplace_back(name, sizes.at(source).first, sizes.at(source).second);

  // Non-blocking, so that a pipe put in its place cannot hold the start.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(error, std::string("cannot open it: ") + std::strerror(errno));
  // Closes the descriptor on every return below.
  struct Close {
    int fd;
    ~Close() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(error, "it is not a file");
  const auto size = static_cast<size_t>(st.st_size);
  // At least the magic, one count and the check sum.
  if (size < sizeof kMagic + 4 + 8) return Fail(error, "it is too short");
  const size_t largest = LargestFile(expected);
  // Refused by size before any memory is taken for it.
  if (size > largest)
    return Fail(error, "it is too large (" + std::to_string(size) + " bytes, the pictures need at most " +
                           std::to_string(largest) + ")");
  // One block, read at once, that the images keep.
  auto* bytes = new FileBytes(size);
  // When no image took a hold (any failure before the first picture), this frees the bytes;
  // otherwise the images keep them alive.
  struct Drop {  // the reader's own hold on the bytes
    FileBytes* b;
    ~Drop() { b->Release(); }
  } drop{bytes};
  if (!bytes->data) return Fail(error, "no memory to read it");
  size_t got = 0;
  // Reads exactly the size fstat reported, retrying on EINTR; zero bytes before that means the
  // file shrank in between, and bytes beyond it are not read.
  while (got < size) {
    const ssize_t n = read(fd, bytes->data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, std::string("cannot read it: ") + std::strerror(errno));
    if (n == 0) return Fail(error, "it is too short (it shrank while being read)");
    got += static_cast<size_t>(n);
  }
  const unsigned char* data = bytes->data;
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return Fail(error, "it is not a prepared picture file");
  // Everything but the trailing eight-byte sum.
  const size_t body = size - 8;
  uint64_t sum;
  std::memcpy(&sum, data + body, 8);
  if (CheckSum(data, body) != sum) return Fail(error, "it is damaged (check sum)");

  // Starts after the magic and stops before the sum, so no picture can read into the check sum.
  Reader in{data, data + sizeof kMagic, data + body, bytes};
  PreparedPictures read;
  for (int part = 0; part < 2; ++part) {
    std::vector<DrawnPicture>& pictures = part == 0 ? read.drawn : read.derived;
    uint32_t count = 0;
    if (!in.U32(count)) return Fail(error, "it is too short");
    if (count != expected[part].size())
      return Fail(error, "it holds " + std::to_string(count) + (part == 0 ? " pictures" : " prepared sheets") +
                             ", the game has " + std::to_string(expected[part].size()));
    pictures.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const auto& [name, width, height] = expected[part][i];
      DrawnPicture& d = pictures[i];
      uint32_t nameLength = 0, w = 0, h = 0, format = 0, mask = 0;
      // The same 256-byte limit that LargestFile allowed for.
      if (!in.U32(nameLength) || nameLength > 256)
        return Fail(error, "it is damaged (picture " + std::to_string(i) + ")");
      d.name.resize(nameLength);
      if (!in.Take(d.name.data(), nameLength) || !in.U32(w) || !in.U32(h) || !in.U32(format) || !in.U32(mask))
        return Fail(error, "it is too short");
      // Pictures must come in exactly the list's order.
      if (d.name != name) return Fail(error, "it holds " + d.name + " where the game has " + name);
      if (w != static_cast<uint32_t>(width) || h != static_cast<uint32_t>(height) || w > kMaxSide || h > kMaxSide ||
          w == 0 || h == 0)
        return Fail(error, "its " + d.name + " is " + std::to_string(w) + "x" + std::to_string(h) + ", the game's is " +
                               std::to_string(width) + "x" + std::to_string(height));
      const uint32_t maskFormat = mask >> 8;
      // The mask word's low byte may only be 0 or 1.
      if (!PlainFormat(format) || (mask & 0xFF) > 1 || ((mask & 1) && !PlainFormat(maskFormat)))
        return Fail(error, "its " + d.name + " has an unknown pixel format");
      if (!in.Image(d.picture.img, w, h, format)) return Fail(error, "it is too short");
      // The loaded picture shares the same file pixels, so Clear restores from them.
      d.picture.picture = d.picture.img;
      if (mask & 1) {
        if (!in.Image(d.mask.img, w, h, maskFormat)) return Fail(error, "it is too short");
        d.mask.picture = d.mask.img;
      }
    }
  }
  // Left-over bytes before the check sum also refuse the file.
  if (in.at != in.end) return Fail(error, "it has bytes after the last picture");
  // Only a fully read file replaces out; on an earlier return the images in read go, and with them
  // their holds on the bytes.
  out = std::move(read);
  return true;
}

void LoadPreparedSurfaces(Surfaces& out, const std::string& path, std::ostream& log) {
  PreparedPictures prepared;
  std::string error;
  if (path.empty()) {
    log << "tidewake: no prepared pictures (" << kPreparedPicturesFile << ") found; drawing them from the artwork\n";
  } else if (!ReadPreparedPictures(path, prepared, error)) {
    log << "tidewake: cannot use the prepared pictures " << Printable(path) << ": " << Printable(error)
        << "; drawing them from the artwork\n";
  }
  // Reached with an empty list when no file was found or it was refused; the derived sheets then
  // stay empty.
  if (prepared.drawn.empty()) prepared.drawn = DrawPictures();
  AssembleSurfaces(out, prepared.drawn, prepared.derived);
}

// The first folder, in the order given, that holds a regular file of that name; an empty string,
// which LoadPreparedSurfaces treats as no file, when none does.
std::string FindPreparedPictures(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    const QString path = QDir(QString::fromStdString(folder)).filePath(QString::fromUtf8(kPreparedPicturesFile));
    if (QFileInfo(path).isFile()) return path.toStdString();
  }
  return {};
}

std::vector<std::string> PictureDigest(const std::vector<DrawnPicture>& drawn) {
  // Hashes each row as alpha, red, green, blue bytes, whatever the image's memory layout or row
  // padding, giving a line of the form "name WxH hex".
  auto line = [](const std::string& name, const QImage& img) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> row(static_cast<size_t>(img.width()) * 4);
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      char* out = row.data();
      for (int x = 0; x < img.width(); ++x, out += 4) {
        out[0] = static_cast<char>(qAlpha(px[x]));
        out[1] = static_cast<char>(qRed(px[x]));
        out[2] = static_cast<char>(qGreen(px[x]));
        out[3] = static_cast<char>(qBlue(px[x]));
      }
      hash.addData(QByteArrayView(row.data(), static_cast<qsizetype>(row.size())));
    }
    return name + ' ' + std::to_string(img.width()) + 'x' + std::to_string(img.height()) + ' ' +
           hash.result().toHex().toStdString();
  };
  std::vector<std::string> out;
  for (const DrawnPicture& d : drawn) {
    out.push_back(line(d.name, d.picture.img));
    // A mask gets its own line, named after its picture with ".mask".
    if (!d.mask.img.isNull()) out.push_back(line(d.name + ".mask", d.mask.img));
  }
  return out;
}

std::vector<std::string> DigestDifferences(const std::vector<std::string>& pinned,
                                           const std::vector<std::string>& now) {
  // name -> "WxH hash"
  auto parse = [](const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    for (const std::string& l : lines) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream words(l);
      std::string name, size, hash;
      words >> name >> size >> hash;
      // The value compared is "WxH hash" as a whole, so a size change also reports as changed
      // pixels.
      size += ' ';
      size += hash;
      out[name] = size;
    }
    return out;
  };
  const auto a = parse(pinned), b = parse(now);
  std::vector<std::string> out;
  auto say = [&out](const std::string& name, std::initializer_list<const std::string*> words) {
    std::string line = name;
    for (const std::string* w : words) line += *w;
    out.push_back(line);
  };
  const std::string missing = ": pinned but not drawn now", changed = ": pixels changed (pinned ", nowIs = ", now ",
                    added = ": new, not pinned (now ", close = ")";
  // Pinned names first (missing or changed), then names only in the current list, each pass in
  // name order.
  for (const auto& [name, was] : a) {
    const auto it = b.find(name);
    if (it == b.end())
      say(name, {&missing});
    else if (it->second != was)
      say(name, {&changed, &was, &nowIs, &it->second, &close});
  }
  for (const auto& [name, is] : b)
    if (!a.count(name)) say(name, {&added, &is, &close});
  return out;
}

void LoadInstalledSurfaces(Surfaces& out, std::ostream& log) {
  const std::string program = QCoreApplication::applicationDirPath().toStdString();
  // Looks only in the data folders derived from the program's own directory.
  LoadPreparedSurfaces(out, FindPreparedPictures(InstalledDataFolderCandidates(program)), log);
}

}  // namespace tw
