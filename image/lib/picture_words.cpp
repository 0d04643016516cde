/*
 * Turns a fault or a colour-rounding result into message text, without printing anything or ending
 * the line. A fault's kind picks the sentence, and its value, limit, x and y fill in the numbers.
 * Reasons are looked up in two steps: the public function words the general, pixel and PNG faults
 * and passes every other kind to the helper for bitmap headers.
 */
#include "picture_words.hpp"

#include <string>

namespace smsimage {

namespace {

std::string number(uint64_t n) { return std::to_string(n); }


// Reached only through the default case of pictureFaultReason, so a new fault kind needs a case in
// one of the two switches; a kind in neither ends at the default here.
std::string bitmapKindReason(const PictureFault& f, const std::string& program) {
  switch (f.kind) {
    case PictureFaultKind::os2Bitmap:
      return "an OS/2 bitmap (a " + number(f.value) +
             "-byte header), which " + program + " does not read; save it as a Windows bitmap";
    case PictureFaultKind::headerSize:
      return "a bitmap with a " + number(f.value) +
             "-byte information header; " + program + " reads those of 40, 108 and 124 bytes";
    case PictureFaultKind::planes:
      return "a bitmap of " + number(f.value) + " planes; " + program + " reads 1";
    case PictureFaultKind::runLength:
      // The std::string is needed because two character literals cannot be joined with +. Value 1
      // reads as RLE8 and any other value as RLE4.
      return std::string("a run-length compressed bitmap (") + (f.value == 1 ? "RLE8" : "RLE4") +
             "), which " + program + " does not read; save it uncompressed";
    case PictureFaultKind::compression:
      return "a bitmap compressed by method " + number(f.value) +
             ", which " + program + " does not read; save it uncompressed";
    case PictureFaultKind::depth:
      return "a bitmap of " + number(f.value) +
             " bits per pixel; " + program + " reads 1, 4, 8, 24 and 32";
    case PictureFaultKind::negativeWidth:
      return "a bitmap of negative width";
    case PictureFaultKind::bitFields:
      return "a bitmap with channel masks other than a whole byte for each channel "
             "of a 32-bit pixel";
    case PictureFaultKind::tableTooLong:
      return "the bitmap's colour table has " + number(f.value) + " entries, more than its " +
             number(f.limit) + " indices";
    case PictureFaultKind::pixelOffset:
      return "the bitmap's pixel data is said to start at byte " + number(f.value) +
             ", inside its headers";
    default:
      return "";
  }
}

}  // namespace

std::string positionOf(long long x, long long y) {
  return "x " + std::to_string(x) + ", y " + std::to_string(y);
}

std::string pictureFaultReason(const PictureFault& f, const std::string& program) {
  switch (f.kind) {
    case PictureFaultKind::tooShort:
      return "too short for a bitmap's file header";
    case PictureFaultKind::notAPicture:
      return "neither a bitmap nor a PNG";
    case PictureFaultKind::headerCut:
      return "cut short inside the bitmap's information header";
    case PictureFaultKind::tableCut:
      return "cut short inside the bitmap's colour table";
    case PictureFaultKind::pixelsCut:
      return "the bitmap's pixel data runs past the end of the file";
    // The PNG band reader passes width and height with this fault, but the wording leaves them
    // out.
    case PictureFaultKind::sidesNotMultipleOf8:
      return "width or height is not a multiple of 8 pixels";
    case PictureFaultKind::indexPastTable:
      // With value 20 and limit 16 this ends "has index 20, past the colour table's 16 entries".
      return "the pixel at " + positionOf(f.x, f.y) + " has index " + number(f.value) +
             ", past the colour table's " + number(f.limit) + " entries";
    case PictureFaultKind::pngUnreadable:
      // The 16384 is typed by hand and must change together with maxPngSide in png_rules.hpp.
      return "damaged or cut-short PNG, or more than 16384 pixels on a side";
    case PictureFaultKind::outOfMemory:
      return "out of memory";
    default:
      return bitmapKindReason(f, program);
  }
}


std::string plural(size_t n, const char* word) {
  // Only 1 stays singular, so 0 gives "0 colours"; the word must form its plural with a plain s.
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string movedColoursWarning(const CellColours& picture) {
  return plural(size_t(picture.movedColours), "colour") + " moved to the nearest " +
         consoleName(picture.console) + " colour, by at most " +
         std::to_string(picture.largestChange) + " in a channel";
}

}  // namespace smsimage
