/*
 * Reads a BIOM table from an HDF5 file through libhdf5 and hands its data sets out one per call.
 * The first call for a data set does the whole reading: it opens the file, reads the sample ids
 * and, if asked, one metadata field that groups the samples, then runs once through the nonzero
 * counts, row by row, into the tallies. Later calls only draw on the finished tallies, the file
 * being closed by then. Identifiers of libhdf5 are held by objects that close them, so a
 * diagnostic thrown halfway still releases them. Faults end in a FatalDiagnostic whose code tells
 * a bad count (TB-01), an unusable grouping field (TB-02) and an unreadable or inconsistent file
 * (TB-03) apart.
 */
#include "input/biom_hdf5_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/shortest_number.h"
#include "console_io/fatal_diagnostic.h"
#include "input/community_counts.h"
#include "input/growing_array.h"
#include "input/hdf5_library.h"
#include "input/table_header.h"

namespace jkspecies {

namespace {

// The nonzeros read at a time: 16 MB of indices and counts.
constexpr hsize_t kBlock = hsize_t{1} << 20;

[[noreturn]] void failFile(const std::string& sentence) {
  throw FatalDiagnostic("TB-03", sentence);
}

// An identifier of libhdf5, closed by `close` when it goes.
class Handle {
 public:
  using Close = herr_t (*)(hid_t);

  // Takes over the id even when it is negative, libhdf5's sign of failure, so the caller has to
  // ask valid() before using it. `close` must be the function for that kind of identifier:
  // H5Dclose for a dataset, H5Sclose for a dataspace, and so on.
  Handle(hid_t id, Close close) : id_(id), close_(close) {}
  ~Handle() {
    // Negative covers both a call that failed and a Handle that was moved from; neither has
    // anything to close.
    if (id_ >= 0) close_(id_);
  }
  // The source is left with -1, so the identifier is closed once, by its last holder.
  Handle(Handle&& other) noexcept : id_(std::exchange(other.id_, -1)), close_(other.close_) {}
  // Without assignment a Handle never has to close one identifier to make room for another.
  Handle& operator=(Handle&&) = delete;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }

 private:
  hid_t id_;
  Close close_;
};

// What a message calls an object of the file.
std::string named(std::string_view path) { return quoteForDiagnostic(path, path.size()); }

// For a libhdf5 call that fails on something the file does list; an object that is absent gets its
// own message in openDataset.
[[noreturn]] void failRead(std::string_view path) {
  failFile("cannot read " + named(path) +
           " of the BIOM file: libhdf5 finds it damaged (is the file cut short?)");
}

// Whether the file holds the object at `path` ("sample/matrix/data"), each
// group on the way there too.
bool holds(const Hdf5Library& h5, hid_t file, std::string_view path) {
  // For "sample/matrix/data" the prefixes tried are "sample", "sample/matrix" and, with `end` at
  // npos, the whole path. The walk is needed because H5Lexists fails, instead of answering no,
  // when a group before the last name is missing.
  for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
    const std::string prefix(path.substr(0, end));
    // 0 means no such link and a negative result an error; both count as absent.
    if (h5.H5Lexists(file, prefix.c_str(), H5P_DEFAULT) <= 0) return false;
    if (end == std::string_view::npos) return true;
  }
}

Handle openDataset(const Hdf5Library& h5, hid_t file, std::string_view path) {
  if (!holds(h5, file, path))
    failFile("the HDF5 file holds no BIOM table: it has no " + named(path));
  Handle dataset(h5.H5Dopen2(file, std::string(path).c_str(), H5P_DEFAULT), h5.H5Dclose);
  // The link was found above, so a failure here means that what it leads to cannot be opened as a
  // dataset.
  if (!dataset.valid()) failRead(path);
  return dataset;
}

// The dimensions of a dataset: one for a list, two for a list of lists.
std::vector<hsize_t> dimensionsOf(const Hdf5Library& h5, hid_t dataset, std::string_view path) {
  const Handle space(h5.H5Dget_space(dataset), h5.H5Sclose);
  if (!space.valid()) failRead(path);
  const int rank = h5.H5Sget_simple_extent_ndims(space.get());
  if (rank < 0) failRead(path);
  // A scalar has rank 0: the vector stays empty and the extents are not asked for.
  std::vector<hsize_t> dimensions(static_cast<std::size_t>(rank));
  if (rank > 0 && h5.H5Sget_simple_extent_dims(space.get(), dimensions.data(), nullptr) < 0) {
    failRead(path);
  }
  return dimensions;
}

// The length of a list.
hsize_t lengthOf(const Hdf5Library& h5, hid_t dataset, std::string_view path) {
  const std::vector<hsize_t> dimensions = dimensionsOf(h5, dataset, path);
  // This refuses a scalar (0 dimensions) as well as a matrix (2), so callers can take the result
  // as the number of elements.
  if (dimensions.size() != 1) {
    failFile("the BIOM file's " + named(path) + " is no list: it has " +
             std::to_string(dimensions.size()) + " dimensions");
  }
  return dimensions[0];
}

// Reads elements `start` .. `start + count` of a list as `memoryType` into
// `values`.
void readElements(const Hdf5Library& h5, hid_t dataset, std::string_view path, hid_t memoryType,
                  hsize_t start, hsize_t count, void* values) {
  // An empty vector may pass a null `values`, and there is nothing to select or read.
  if (count == 0) return;
  const Handle fileSpace(h5.H5Dget_space(dataset), h5.H5Sclose);
  // The memory side is a plain run of `count` elements, so `values` is filled from its beginning
  // whatever `start` is.
  const Handle memorySpace(h5.H5Screate_simple(1, &count, nullptr), h5.H5Sclose);
  if (!fileSpace.valid() || !memorySpace.valid()) failRead(path);
  // The null stride and block stand for 1, which makes the selection one unbroken run.
  if (h5.H5Sselect_hyperslab(fileSpace.get(), H5S_SELECT_SET, &start, nullptr, &count, nullptr) < 0)
    failRead(path);
  // H5Dread converts from the type in the file to `memoryType`, which is how callers read integers
  // or floats of other widths into one type.
  if (h5.H5Dread(dataset, memoryType, memorySpace.get(), fileSpace.get(), H5P_DEFAULT, values) < 0)
    failRead(path);
}

// Elements `start` .. `start + count` of a list of strings, fixed-length or
// variable-length.
std::vector<std::string> readStrings(const Hdf5Library& h5, hid_t dataset, std::string_view path,
                                     hsize_t start, hsize_t count) {
  const Handle fileType(h5.H5Dget_type(dataset), h5.H5Tclose);
  if (!fileType.valid()) failRead(path);
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(count));
  const htri_t variable = h5.H5Tis_variable_str(fileType.get());
  if (variable < 0) failRead(path);
  const Handle memoryType(h5.H5Tcopy(h5.H5T_C_S1_g), h5.H5Tclose);
  // The copied C string type is ASCII, and libhdf5 does not convert between character sets, so the
  // memory type must take the set of the file, UTF-8 for instance, or the read would fail.
  if (!memoryType.valid() || h5.H5Tset_cset(memoryType.get(), h5.H5Tget_cset(fileType.get())) < 0) {
    failRead(path);
  }
  if (variable > 0) {
    if (h5.H5Tset_size(memoryType.get(), H5T_VARIABLE) < 0) failRead(path);
    // For variable-length strings libhdf5 allocates the texts itself and fills in only these
    // pointers.
    std::vector<char*> texts(static_cast<std::size_t>(count), nullptr);
    readElements(h5, dataset, path, memoryType.get(), start, count, texts.data());
    // A string never written may come back as a null pointer, which is read as empty text.
    for (const char* text : texts) strings.emplace_back(text == nullptr ? "" : text);
    const Handle space(h5.H5Screate_simple(1, &count, nullptr), h5.H5Sclose);
    // Gives the texts back to libhdf5, which allocated them. It must come after the copies into
    // `strings`, as the pointers dangle from here on.
    if (count > 0) h5.H5Dvlen_reclaim(memoryType.get(), space.get(), H5P_DEFAULT, texts.data());
    return strings;
  }
  const std::size_t size = h5.H5Tget_size(fileType.get());
  // Null padding keeps a text that fills its field: with a null-terminated memory type, "ABCD" in
  // a field of 4 bytes would lose its D to the terminator. A size of 0 is refused, since the loop
  // below advances by it.
  if (size == 0 || h5.H5Tset_size(memoryType.get(), size) < 0 ||
      h5.H5Tset_strpad(memoryType.get(), H5T_STR_NULLPAD) < 0) {
    failRead(path);
  }
  // One flat buffer: element i lies at bytes i * size to (i + 1) * size - 1, with no terminator
  // promised.
  std::vector<char> texts(size * static_cast<std::size_t>(count));
  readElements(h5, dataset, path, memoryType.get(), start, count, texts.data());
  for (std::size_t at = 0; at < texts.size(); at += size) {
    std::string_view text(texts.data() + at, size);
    // Without a null byte find gives npos, and substr keeps the whole field.
    text = text.substr(0, text.find('\0'));
    if (h5.H5Tget_strpad(fileType.get()) == H5T_STR_SPACEPAD) {
      // "AB" and two spaces has its last other character at 1, so 2 characters stay. A field of
      // spaces alone gives npos, which wraps to 0 when 1 is added and leaves the text empty.
      text = text.substr(0, text.find_last_not_of(' ') + 1);
    }
    strings.emplace_back(text);
  }
  return strings;
}

// One value per sample of a metadata field, as the text that titles a
// group: strings as they are, numbers as the shortest text of their double
// (or their digits, for integers).
std::vector<std::string> readGroupValues(const Hdf5Library& h5, hid_t dataset,
                                         std::string_view path, hsize_t samples,
                                         std::string_view field) {
  const std::vector<hsize_t> dimensions = dimensionsOf(h5, dataset, path);
  // A wrong shape is put down to the field the user chose (TB-02), a wrong length below to the
  // file (TB-03).
  if (dimensions.size() != 1) {
    throw FatalDiagnostic("TB-02", "the sample metadata field " + quoteForDiagnostic(field) +
                                       " holds lists, not one value per sample that can name "
                                       "a group");
  }
  if (dimensions[0] != samples) {
    failFile("the BIOM file's " + named(path) + " holds " + std::to_string(dimensions[0]) +
             " values, where it has " + std::to_string(samples) + " samples");
  }
  const Handle type(h5.H5Dget_type(dataset), h5.H5Tclose);
  if (!type.valid()) failRead(path);
  const H5T_class_t kind = h5.H5Tget_class(type.get());
  std::vector<std::string> values;
  if (kind == H5T_STRING) return readStrings(h5, dataset, path, 0, samples);
  const auto count = static_cast<std::size_t>(samples);
  // Unsigned integers are read apart from signed ones so that values above 9223372036854775807
  // keep their digits.
  if (kind == H5T_INTEGER && h5.H5Tget_sign(type.get()) == H5T_SGN_NONE) {
    std::vector<std::uint64_t> numbers(count);
    readElements(h5, dataset, path, h5.H5T_NATIVE_UINT64_g, 0, samples, numbers.data());
    for (const std::uint64_t number : numbers) values.push_back(std::to_string(number));
  } else if (kind == H5T_INTEGER) {
    std::vector<std::int64_t> numbers(count);
    readElements(h5, dataset, path, h5.H5T_NATIVE_INT64_g, 0, samples, numbers.data());
    for (const std::int64_t number : numbers) values.push_back(std::to_string(number));
  } else if (kind == H5T_FLOAT) {
    // Narrower floats are widened first, so the title is the text of the widened double: a 32-bit
    // 0.1 does not come out as 0.1.
    std::vector<double> numbers(count);
    readElements(h5, dataset, path, h5.H5T_NATIVE_DOUBLE_g, 0, samples, numbers.data());
    for (const double number : numbers) {
      values.emplace_back();
      appendShortest(values.back(), number);
    }
  } else {
    // Other type classes end here, enumerations among them, although they are stored as integers.
    throw FatalDiagnostic("TB-02", "the sample metadata field " + quoteForDiagnostic(field) +
                                       " holds neither text nor numbers, which could name "
                                       "groups");
  }
  return values;
}

// The names of the links in `group`, the first `most` of them, and how many
// there are.
herr_t addLinkName(hid_t /*group*/, const char* name, const H5L_info_t* /*info*/, void* names) {
  // `names` is the vector that linkNames passes through libhdf5 as an untyped pointer; the two
  // types must stay the same.
  static_cast<std::vector<std::string>*>(names)->emplace_back(name);
  // 0 asks libhdf5 to go on to the next link; a positive value would end the iteration early.
  return 0;
}

std::vector<std::string> linkNames(const Hdf5Library& h5, hid_t file, const char* group) {
  std::vector<std::string> names;
  if (!holds(h5, file, group)) return names;
  hsize_t index = 0;
  // Visits the links in increasing order of name. The names serve only a hint, so an iteration
  // that fails merely leaves the list shorter.
  h5.H5Literate_by_name(file, group, H5_INDEX_NAME, H5_ITER_INC, &index, addLinkName, &names,
                        H5P_DEFAULT);
  return names;
}

// stat follows symbolic links, so a link to a regular file counts as one. An empty path, a pipe or
// a device does not, and open() then reads the byte source instead.
bool isRegularFile(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

// Holds the state between calls. Whether dataSets_ has a value tells whether the file has been
// read.
class BiomHdf5Source::Reader {
 public:
  Reader(ByteSource& input, std::string path, TableOptions options)
      : input_(input),
        path_(std::move(path)),
        options_(std::move(options)),
        notices_(options_.warnings, options_.inputShown) {}

  bool next(DataSet& dataSet) {
    if (!dataSets_) read();
    return dataSets_->next(dataSet);
  }

 private:
  // The inner block closes the file when it ends; what outlives it is dataSets_ alone. The sample
  // ids stay loaded through the tally because the message about a bad count names its sample.
  void read() {
    // libhdf5 is loaded here, by the first BIOM 2.1 file read.
    const Hdf5Library& h5 = hdf5Library();
    {
      const Handle file = open(h5);
      const Handle sampleIds = openDataset(h5, file.get(), "sample/ids");
      const hsize_t samples = lengthOf(h5, sampleIds.get(), "sample/ids");
      const std::vector<std::string> ids =
          readStrings(h5, sampleIds.get(), "sample/ids", 0, samples);
      std::optional<std::vector<std::string>> groups;
      if (options_.groupColumn) groups = groupsOf(h5, file.get(), samples, ids);
      // With no grouping field the owners are worked out from a null pointer in place of the
      // groups, which keeps that case apart from groups that are all empty.
      CommunityDataSets dataSets(
          options_.kind, options_.incidenceForm,
          ownersOfSamples(options_.kind, ids, groups ? &*groups : nullptr, options_.inputName));
      // The group texts have done their work once the owners are known, and go before the tally
      // takes its buffers.
      groups.reset();
      tally(h5, file.get(), ids, dataSets.tallies());
      // Stored only after the tally is complete, so next() cannot draw on a table half read.
      dataSets_.emplace(std::move(dataSets));
    }
    image_ = GrowingArray<char>();
  }

  Handle open(const Hdf5Library& h5) {
    // libhdf5 would print its own account of a failure on standard error.
    h5.H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    if (isRegularFile(path_)) {
      const Handle access(h5.H5Pcreate(h5.H5P_CLS_FILE_ACCESS_ID_g), h5.H5Pclose);
      // The file is only read: no lock is needed, and some file systems
      // refuse one.
      if (access.valid()) h5.H5Pset_file_locking(access.get(), false, true);
      // If the property list could not be made, the file is opened with the defaults, locking
      // included.
      Handle file(
          h5.H5Fopen(path_.c_str(), kHdf5ReadOnly, access.valid() ? access.get() : H5P_DEFAULT),
          h5.H5Fclose);
      if (!file.valid()) cannotOpen();
      return file;
    }
    // libhdf5 seeks in the file: a pipe is read whole first.
    char buffer[1 << 16];
    for (;;) {
      const std::size_t count = input_.read(buffer);
      if (count == 0) break;
      image_.append(buffer, count);
    }
    if (image_.empty()) cannotOpen();
    // The file in memory, libhdf5's core driver reading it there: the
    // property list takes a copy of its own, and so ours can go.
    const Handle access(h5.H5Pcreate(h5.H5P_CLS_FILE_ACCESS_ID_g), h5.H5Pclose);
    // kBlock serves here as the step, in bytes, by which the driver's memory grows, and `false`
    // keeps it from writing anything to disk. A failure is reported as lack of memory, since
    // copying the image is the large request.
    if (!access.valid() || h5.H5Pset_fapl_core(access.get(), kBlock, false) < 0 ||
        h5.H5Pset_file_image(access.get(), image_.data(), image_.size()) < 0) {
      throw std::bad_alloc();
    }
    image_ = GrowingArray<char>();
    // The name is only a label: the driver takes the contents from the image and opens no file so
    // called.
    Handle file(h5.H5Fopen("standard input", kHdf5ReadOnly, access.get()), h5.H5Fclose);
    if (!file.valid()) cannotOpen();
    return file;
  }

  [[noreturn]] static void cannotOpen() {
    failFile("libhdf5 cannot open the HDF5 file: it is damaged or cut short");
  }

  std::vector<std::string> groupsOf(const Hdf5Library& h5, hid_t file, hsize_t samples,
                                    const std::vector<std::string>& ids) {
    // read() calls this only when groupColumn has a value.
    const std::string& field = *options_.groupColumn;
    const std::string path = "sample/metadata/" + field;
    // The field must be a single link name. A slash would lead to an object deeper down, and an
    // empty name or "." to the metadata group itself instead of a field in it.
    const bool plainName =
        !field.empty() && field.find('/') == std::string::npos && field != "." && field != "..";
    if (!plainName || !holds(h5, file, path)) {
      const std::vector<std::string> fields = linkNames(h5, file, "sample/metadata");
      std::string hint = "the samples' metadata ";
      if (fields.empty()) {
        hint += "holds no field";
      } else {
        // With 13 fields the hint lists 10 and ends in "and 3 more".
        constexpr std::size_t kListed = 10;
        hint += "holds the fields ";
        for (std::size_t i = 0; i < std::min(fields.size(), kListed); ++i) {
          if (i > 0) hint += ", ";
          hint += quoteForDiagnostic(fields[i]);
        }
        if (fields.size() > kListed)
          hint += " and " + std::to_string(fields.size() - kListed) + " more";
        hint += " (names are matched exactly, case included)";
      }
      notices_.hint(hint);
      throw FatalDiagnostic(
          "TB-02", "the BIOM file has no sample metadata field " + quoteForDiagnostic(field));
    }
    const Handle dataset = openDataset(h5, file, path);
    std::vector<std::string> groups = readGroupValues(h5, dataset.get(), path, samples, field);
    // Warns once, naming the first sample whose group is empty, and leaves the groups as they are.
    for (std::size_t sample = 0; sample < groups.size(); ++sample) {
      if (!groups[sample].empty()) continue;
      notices_.warn(std::nullopt, "the group of sample " + quoteForDiagnostic(ids[sample]) +
                                      " is empty; the samples of empty groups make one data "
                                      "set, titled \"\"");
      break;
    }
    return groups;
  }

  // Every nonzero of the rows, observation by observation, into the
  // tallies.
  void tally(const Hdf5Library& h5, hid_t file, const std::vector<std::string>& sampleIds,
             SpeciesTallies& tallies) {
    // The matrix is in compressed rows: the nonzeros of observation i are entries indptr[i] to
    // indptr[i + 1] - 1 of `indices` (the sample) and `data` (the count).
    const Handle indptr = openDataset(h5, file, "observation/matrix/indptr");
    const Handle indices = openDataset(h5, file, "observation/matrix/indices");
    const Handle data = openDataset(h5, file, "observation/matrix/data");
    const Handle observationIds = openDataset(h5, file, "observation/ids");
    const hsize_t observations = lengthOf(h5, observationIds.get(), "observation/ids");
    const hsize_t nonzeros = lengthOf(h5, data.get(), "observation/matrix/data");
    // One pointer more than there are rows, so 3 observations need 4, and one sample index per
    // count.
    if (lengthOf(h5, indptr.get(), "observation/matrix/indptr") != observations + 1 ||
        lengthOf(h5, indices.get(), "observation/matrix/indices") != nonzeros) {
      failFile("the BIOM file's \"observation/matrix\" does not fit its " +
               std::to_string(observations) + " observations and " + std::to_string(nonzeros) +
               " counts");
    }
    std::vector<std::int64_t> starts(static_cast<std::size_t>(observations + 1));
    readElements(h5, indptr.get(), "observation/matrix/indptr", h5.H5T_NATIVE_INT64_g, 0,
                 observations + 1, starts.data());
    // The pointers must begin at 0, never fall and end at the number of nonzeros: 0, 2, 2, 5 fits
    // 5 counts. The walk below relies on this to stay inside `starts`.
    for (std::size_t at = 0; at < starts.size(); ++at) {
      const bool fits = at == 0 ? starts[0] == 0 : starts[at] >= starts[at - 1];
      if (!fits || (at + 1 == starts.size() && starts[at] != static_cast<std::int64_t>(nonzeros))) {
        failFile("the BIOM file's \"observation/matrix/indptr\" does not fit its " +
                 std::to_string(nonzeros) + " counts");
      }
    }
    const auto samples = static_cast<std::int64_t>(sampleIds.size());
    // Buffers of one block, or of the whole table if it is smaller, used again for the blocks that
    // follow.
    std::vector<std::int64_t> columns(static_cast<std::size_t>(std::min(kBlock, nonzeros)));
    std::vector<double> counts(columns.size());
    // Kept outside the loop over blocks, as a row may begin in one block and go on in the next.
    std::size_t observation = 0;
    for (hsize_t first = 0; first < nonzeros; first += kBlock) {
      const hsize_t count = std::min(kBlock, nonzeros - first);
      readElements(h5, indices.get(), "observation/matrix/indices", h5.H5T_NATIVE_INT64_g, first,
                   count, columns.data());
      readElements(h5, data.get(), "observation/matrix/data", h5.H5T_NATIVE_DOUBLE_g, first, count,
                   counts.data());
      for (std::size_t at = 0; at < count; ++at) {
        const auto nonzero = static_cast<std::int64_t>(first + at);
        // Moves on to the row that holds this nonzero. With pointers 0, 2, 2, 5, nonzero 2 first
        // ends row 0, then passes row 1, which is empty and so ends no species, and stops at row 2
        // because 5 > 2. The last pointer is above any nonzero's position, so the loop stops in
        // time.
        while (starts[observation + 1] <= nonzero) {
          if (starts[observation + 1] > starts[observation]) tallies.endSpecies();
          ++observation;
        }
        const std::int64_t sample = columns[at];
        // Checked before use, since the index goes into sampleIds and, as 32 bits, into the
        // tallies.
        if (sample < 0 || sample >= samples) {
          failFile("the BIOM file's \"observation/matrix/indices\" names sample " +
                   std::to_string(sample) + ", beyond its " + std::to_string(samples) + " samples");
        }
        const int amount = countOfValue(counts[at]);
        if (amount < 0)
          badCount(h5, observationIds.get(), observation, counts[at], sampleIds,
                   static_cast<std::size_t>(sample));
        // A zero stored in the file is a valid count but adds nothing.
        if (amount > 0) tallies.add(static_cast<std::uint32_t>(sample), amountOfValue(counts[at]));
      }
    }
    // The loop ends a species only when a nonzero of a later row turns up, so the last row with
    // entries is ended here. A table without nonzeros has none to end.
    if (nonzeros > 0) tallies.endSpecies();
  }

  [[noreturn]] static void badCount(const Hdf5Library& h5, hid_t observationIds,
                                    std::size_t observation, double value,
                                    const std::vector<std::string>& sampleIds, std::size_t sample) {
    std::string text;
    appendShortest(text, value);
    // Observation ids are not loaded for the tally; only the one to be named is read, by its row
    // number.
    const std::vector<std::string> id =
        readStrings(h5, observationIds, "observation/ids", observation, 1);
    throw FatalDiagnostic("TB-01", "count " + quoteForDiagnostic(text) + " of observation " +
                                       quoteForDiagnostic(id[0]) + " in sample " +
                                       quoteForDiagnostic(sampleIds[sample]) +
                                       " is not a whole number of at least 0");
  }

  // Not owned: it has to live until the first next() has returned, and is read only if path_ is no
  // regular file.
  ByteSource& input_;
  const std::string path_;
  const TableOptions options_;
  // Built from options_, so it must stay declared after it: members are initialised in the order
  // of their declaration.
  const Notices notices_;
  // The whole file, when libhdf5 cannot open it by name.
  GrowingArray<char> image_;
  std::optional<CommunityDataSets> dataSets_;
};

// Opens and reads nothing yet; faults of the file show at the first next().
BiomHdf5Source::BiomHdf5Source(ByteSource& input, std::string path, TableOptions options)
    : reader_(std::make_unique<Reader>(input, std::move(path), std::move(options))) {}

// Defined here, where Reader is a complete type, as deleting it through its owning pointer
// requires.
BiomHdf5Source::~BiomHdf5Source() = default;

bool BiomHdf5Source::next(DataSet& dataSet) { return reader_->next(dataSet); }

}  // namespace jkspecies
