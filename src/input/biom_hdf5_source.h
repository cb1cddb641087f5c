// Data sets from a BIOM 2.1 file (HDF5, read through libhdf5, which the
// first next() loads: input/hdf5_library.h): the observations (the species)
// by samples, whose counts the file holds twice, as compressed sparse rows
// ("observation/matrix": data, indices, indptr) and columns
// ("sample/matrix"), with the ids ("observation/ids", "sample/ids") and the
// samples' metadata ("sample/metadata/FIELD", one value per sample). The
// rows are read a block of nonzeros at a time, so that memory grows with
// the samples, the data sets' histograms and one block (a few MB), never
// with the nonzeros or with samples x species.
//
// Abundance gives one data set per sample, titled with its id, in the
// file's order; incidence the whole table, titled with the input's name,
// with its samples K. With a group (TableOptions::groupColumn, a sample
// metadata field of strings or numbers), one data set per value of the
// field, in order of first appearance, its samples those of the value
// (abundance: pooled, each observation's counts added).
//
// libhdf5 opens a file by name: a regular file is opened where it is; any
// other input (a pipe) is read whole into memory and opened there, which
// holds it twice while libhdf5 copies it.
//
// Failures throw FatalDiagnostic: "TB-01" a count that is not a whole number
// of at least 0, naming its observation and sample; "TB-02" a group field
// that the samples' metadata does not hold (a hint lists those it holds), or
// that holds lists; "TB-03" a libhdf5 that cannot be loaded (not installed),
// a file that libhdf5 cannot open or read (damaged or cut short), or that
// holds no BIOM table (a dataset missing, indices that do not fit the
// shape). A failure of the source throws its InputError; memory that runs
// out, std::bad_alloc.
#pragma once

#include <memory>
#include <string>

#include "console_io/byte_stream.h"
#include "input/data_set_source.h"
#include "input/table_source.h"

namespace jkspecies {

class BiomHdf5Source : public DataSetSource {
 public:
  // Reads the file at the first next(): by `path` where that names a
  // regular file (the input's own), else from `input`.
  BiomHdf5Source(ByteSource& input, std::string path, TableOptions options);
  ~BiomHdf5Source() override;
  BiomHdf5Source(const BiomHdf5Source&) = delete;
  BiomHdf5Source& operator=(const BiomHdf5Source&) = delete;

  bool next(DataSet& dataSet) override;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

}  // namespace jkspecies
