# The package's estimating functions: each checks and shapes its arguments,
# and the compiled core (src/) does the rest, exactly as the jkspecies program
# does for the same data.

jackknife <- function(f, S = sum(f), alpha = NULL, level = 0.95, samples = NULL) {
  title <- deparse1(substitute(f))
  f <- frequency_values(f)
  S <- species_count(S)
  settings <- test_settings(alpha, level)
  results(.Call(jk_frequencies, S, f, title, settings$alpha, settings$level,
                sample_count(samples)))
}

jackknife_incidence <- function(x, group = NULL, samples = c("rows", "columns"),
                                alpha = NULL, level = 0.95,
                                coefficients = c("finite", "limit")) {
  title <- deparse1(substitute(x))
  samples_given <- !missing(samples)
  samples <- match.arg(samples)
  coefficients <- match.arg(coefficients)
  settings <- test_settings(alpha, level)
  settings$finite <- coefficients == "finite"
  community <- community_table(x, group, samples, samples_given)
  input <- count_table(community$x, community$group, by_rows = community$samples == "rows")
  input$naming <- table_naming(input, community$fixed)
  # Without groups the whole table is one data set, named for what was given.
  sets <- if (is.null(input$group)) list(codes = integer(input$samples), titles = title) else
    grouped(input$group)
  table_results(input, sets, abundance = FALSE, settings)
}

jackknife_abundance <- function(x, group = NULL, samples = c("rows", "columns"),
                                alpha = NULL, level = 0.95) {
  samples_given <- !missing(samples)
  samples <- match.arg(samples)
  settings <- test_settings(alpha, level)
  community <- community_table(x, group, samples, samples_given)
  input <- count_table(community$x, community$group, by_rows = community$samples == "rows")
  input$naming <- table_naming(input, community$fixed)
  # Without groups, a data set per site, titled with its name.
  sets <- if (is.null(input$group)) {
    list(codes = seq_len(input$samples) - 1L, titles = as.character(input$sample_names))
  } else {
    grouped(input$group)
  }
  table_results(input, sets, abundance = TRUE, settings)
}

# A community table as the table functions take it: a matrix, a data frame or
# a sparse matrix, its samples the rows or the columns; a phyloseq object or
# its otu_table give their own orientation (taxa_are_rows), and a phyloseq
# object's sample_data the groups that `group` names.
community_table <- function(x, group, samples, samples_given) {
  if (methods::is(x, "phyloseq") || methods::is(x, "otu_table")) {
    if (!requireNamespace("phyloseq", quietly = TRUE)) {
      stop("x is a phyloseq object, and phyloseq is not installed", call. = FALSE)
    }
    otu <- phyloseq::otu_table(x)
    by_taxa <- phyloseq::taxa_are_rows(otu)
    if (samples_given && samples != (if (by_taxa) "columns" else "rows")) {
      stop("samples: a phyloseq otu_table says itself where its samples are (taxa_are_rows); ",
           "leave samples out", call. = FALSE)
    }
    counts <- methods::as(otu, "matrix")
    if (is.character(group) && length(group) == 1L) {
      if (!methods::is(x, "phyloseq") || is.null(phyloseq::access(x, "sam_data"))) {
        stop(sprintf('group "%s" names a field of the sample data, which x does not have', group),
             call. = FALSE)
      }
      data <- methods::as(phyloseq::sample_data(x), "data.frame")
      if (!group %in% names(data)) {
        stop(sprintf('the sample data has no field "%s" to take the groups from', group),
             call. = FALSE)
      }
      names_in_order <- if (by_taxa) colnames(counts) else rownames(counts)
      group <- data[[group]][match(names_in_order, rownames(data))]
    }
    return(list(x = counts, group = group, samples = if (by_taxa) "columns" else "rows",
                fixed = TRUE))
  }
  list(x = x, group = group, samples = samples, fixed = FALSE)
}

is_sparse <- function(x) methods::is(x, "sparseMatrix")

# f_1 .. f_t as doubles; NA (not NaN) is an error naming its element, and a
# table is none.
frequency_values <- function(f) {
  if (is.matrix(f) || is.data.frame(f) || is_sparse(f) || methods::is(f, "phyloseq") ||
      methods::is(f, "otu_table")) {
    stop("f must be a vector of frequencies f_1 .. f_t, not a table: for a table of samples by ",
         "species use jackknife_incidence(), for a community matrix of sites by species ",
         "jackknife_abundance()", call. = FALSE)
  }
  if (inherits(f, "integer64")) f <- integer64_doubles(f)
  if (!is.numeric(f)) stop("f must be a numeric vector of frequencies f_1 .. f_t", call. = FALSE)
  missing <- which(is.na(f) & !is.nan(f))
  if (length(missing)) {
    stop(sprintf("f[%d] is NA: each frequency must be a number", missing[1L]), call. = FALSE)
  }
  as.vector(f, "double")
}

# NULL for the limit form, or the number of samples K behind the frequencies
# as a double: a whole number from 1, as the program's --samples takes it.
sample_count <- function(samples) {
  if (is.null(samples)) return(NULL)
  if (inherits(samples, "integer64")) samples <- integer64_doubles(samples)
  if (!is.numeric(samples) || length(samples) != 1L || is.na(samples) ||
      samples < 1 || samples != floor(samples) || samples >= 2^64) {
    stop("samples must be NULL or one whole number of at least 1, the samples behind the frequencies",
         call. = FALSE)
  }
  as.vector(samples, "double")
}

# S as a double; NaN, like an infinity, is a value the core reports (DS-02).
species_count <- function(S) {
  if (inherits(S, "integer64")) S <- integer64_doubles(S)
  if (!is.numeric(S) || length(S) != 1L || (is.na(S) && !is.nan(S))) {
    stop("S must be one number, the species observed", call. = FALSE)
  }
  as.vector(S, "double")
}

# alpha and level as the core takes them; NULL alpha is the program's default.
test_settings <- function(alpha, level) {
  if (is.null(alpha)) alpha <- .Call(jk_default_alpha)
  one_number <- function(value) is.numeric(value) && length(value) == 1L
  if (!one_number(alpha)) stop("alpha must be one number strictly between 0 and 1", call. = FALSE)
  if (!one_number(level)) stop("level must be one number strictly between 0 and 1", call. = FALSE)
  alpha <- as.vector(alpha, "double")
  level <- as.vector(level, "double")
  valid <- .Call(jk_valid_levels, alpha, level)
  if (!valid[1L]) stop("alpha must be strictly between 0 and 1", call. = FALSE)
  if (!valid[2L]) stop("level must be strictly between 0 and 1 (and below 1 by more than a rounding)", call. = FALSE)
  list(alpha = alpha, level = level)
}

# bit64's integer64 values as doubles (whole numbers, NA for NA), and as text.
integer64_doubles <- function(x) .Call(jk_integer64_doubles, x)
integer64_text <- function(x) .Call(jk_integer64_text, x)

# The counts of x in x's own orientation, without the group column (or row),
# and what the messages need to name x's cells: a matrix of doubles, integers
# or logical values as they come, or for a sparse matrix its slots.
count_table <- function(x, group, by_rows) {
  sparse <- is_sparse(x)
  if (!is.matrix(x) && !is.data.frame(x) && !sparse) {
    stop("x must be a matrix, a data frame or a sparse matrix (Matrix) of counts", call. = FALSE)
  }
  row_names <- rownames(x)
  col_names <- colnames(x)
  samples <- if (by_rows) nrow(x) else ncol(x)
  species <- seq_len(if (by_rows) ncol(x) else nrow(x))
  sample_names <- if (by_rows) row_names else col_names
  if (is.null(sample_names)) sample_names <- as.character(seq_len(samples))
  if (!is.null(group)) {
    species_names <- if (by_rows) col_names else row_names
    if (is.character(group) && length(group) == 1L &&
        (samples != 1L || group %in% species_names)) {
      if (sparse) {
        stop("a sparse matrix holds no group column: give group as a vector of one value per ",
             "sample", call. = FALSE)
      }
      at <- match(group, species_names)
      if (is.na(at)) {
        stop(sprintf('x has no %s "%s" to take the groups from', if (by_rows) "column" else "row",
                     group), call. = FALSE)
      }
      group <- if (by_rows) {
        if (is.data.frame(x)) x[[at]] else x[, at]
      } else {
        if (is.data.frame(x)) unlist(lapply(x, `[`, at), use.names = FALSE) else x[at, ]
      }
      species <- species[-at]
    }
    group <- group_values(group, samples, by_rows, sample_names)
  }
  counts <- if (sparse) sparse_slots(x) else count_matrix(x, species, by_rows, col_names)
  list(counts = counts, sparse = sparse, transposed = !by_rows, group = group, samples = samples,
       sample_names = sample_names, species = species, row_names = row_names,
       col_names = col_names)
}

# How the table's advice names x's parts: its species' names (NULL where x
# has none) and their rows or columns of x (from 0, where a group column was
# taken out), the last sample's name and place, and the argument that reads x
# the other way ("" where x says itself where its samples are, as a phyloseq
# object does).
table_naming <- function(input, fixed) {
  by_rows <- !input$transposed
  species_names <- if (by_rows) input$col_names else input$row_names
  sample_names <- if (by_rows) input$row_names else input$col_names
  # Where no group column was taken out before a species, species j is x's
  # j-th: no places.
  count <- length(input$species)
  whole <- count == 0L || input$species[count] == count
  list(species = if (!is.null(species_names)) as.character(species_names[input$species]),
       at = if (!whole) input$species - 1L,
       last_name = if (!is.null(sample_names) && input$samples > 0L) {
         as.character(sample_names[input$samples])
       },
       last = sprintf("%s %d of x", if (by_rows) "row" else "column", input$samples),
       other = if (fixed) "" else if (by_rows) 'samples = "columns"' else 'samples = "rows"',
       grouped = !is.null(input$group))
}

# A sparse matrix as the slots of a dgCMatrix: its columns' pointers, its
# cells' rows and values. Other layouts (dgTMatrix, whose repeated cells are
# added, logical and pattern matrices) are made one by the Matrix package.
sparse_slots <- function(x) {
  if (!methods::is(x, "dgCMatrix")) {
    if (!requireNamespace("Matrix", quietly = TRUE)) {
      stop("x is a sparse matrix, and the Matrix package is not installed", call. = FALSE)
    }
    x <- methods::as(methods::as(methods::as(x, "CsparseMatrix"), "generalMatrix"), "dMatrix")
  }
  list(p = x@p, i = x@i, x = x@x, dim = x@Dim)
}

group_values <- function(group, samples, by_rows, sample_names) {
  if (!is.atomic(group) && !is.factor(group)) {
    stop("group must be a vector with one value per sample, or the name of a column of x",
         call. = FALSE)
  }
  if (length(group) != samples) {
    stop(sprintf("group has %d values for %d %s", length(group), samples,
                 if (by_rows) "rows" else "columns"), call. = FALSE)
  }
  # A factor keeps the order of its levels (those that occur); any other
  # vector gives its groups in order of first appearance.
  if (is.factor(group)) {
    keys <- factor(as.character(group), levels = intersect(levels(group), as.character(group)))
  } else {
    keys <- if (inherits(group, "integer64")) integer64_text(group) else as.character(group)
  }
  missing <- which(is.na(keys))
  if (length(missing)) {
    stop(sprintf('the group of %s %d ("%s") is NA', if (by_rows) "row" else "column",
                 missing[1L], sample_names[missing[1L]]), call. = FALSE)
  }
  keys
}

# The counts of x as a matrix of doubles, integers or logical values as they
# come (a data frame's columns of mixed types as doubles). integer64 columns
# are read as the whole numbers they hold.
count_matrix <- function(x, species, by_rows, col_names) {
  if (is.data.frame(x)) {
    columns <- if (by_rows) species else seq_along(x)
    wide <- vapply(x[columns], function(v) inherits(v, "integer64"), logical(1L))
    if (any(wide)) x[columns[wide]] <- lapply(x[columns[wide]], integer64_doubles)
    counted <- vapply(x[columns], function(v) is.numeric(v) || is.logical(v), logical(1L))
    if (!all(counted)) {
      j <- columns[which(!counted)[1L]]
      stop(sprintf('column %d ("%s") of x holds %s, not counts%s', j, col_names[j],
                   class(x[[j]])[1L],
                   if (j == 1L) ": for a table read with read.csv(), row.names = 1 makes the first column the row names" else ""),
           call. = FALSE)
    }
    cells <- unlist(x[columns], use.names = FALSE)
    if (is.null(cells)) cells <- double()
    m <- matrix(cells, nrow = nrow(x), ncol = length(columns))
    if (!by_rows && length(species) != nrow(x)) m <- m[species, , drop = FALSE]
    return(m)
  }
  if (inherits(x, "integer64")) x <- integer64_doubles(x)
  if (!is.numeric(x) && !is.logical(x)) {
    stop(sprintf("x holds %s values, not counts", typeof(x)), call. = FALSE)
  }
  if (by_rows && length(species) != ncol(x)) x <- x[, species, drop = FALSE]
  if (!by_rows && length(species) != nrow(x)) x <- x[species, , drop = FALSE]
  x
}

# The data sets of the group values, in order of first appearance (a
# factor's in the order of its levels): each sample's data set (from 0), and
# their titles.
grouped <- function(group) {
  titles <- if (is.factor(group)) levels(group) else unique(group)
  list(codes = match(as.character(group), titles) - 1L, titles = titles)
}

table_results <- function(input, sets, abundance, settings) {
  finite <- !abundance && isTRUE(settings$finite)
  titles <- as.character(sets$titles)
  out <- if (input$sparse) {
    .Call(jk_sparse, input$counts$p, input$counts$i, input$counts$x, input$counts$dim,
          !input$transposed, abundance, sets$codes, titles, settings$alpha, settings$level,
          finite, input$naming)
  } else {
    .Call(jk_table, input$counts, !input$transposed, abundance, sets$codes, titles,
          settings$alpha, settings$level, finite, input$naming)
  }
  checked_results(input, out)
}

checked_results <- function(input, out) {
  if (!is.null(out$invalid)) bad_count(input, out$invalid[1L], out$invalid[2L])
  results(out)
}

# The error for the cell of x at row `row` and column `column` (of the count
# matrix, in x's orientation; of a sparse matrix, x's own).
bad_count <- function(input, row, column) {
  value <- if (input$sparse) {
    cells <- (input$counts$p[column] + 1L):input$counts$p[column + 1L]
    input$counts$x[cells[input$counts$i[cells] == row - 1L]]
  } else {
    input$counts[row, column]
  }
  if (!input$sparse) {
    if (input$transposed) row <- input$species[row] else column <- input$species[column]
  }
  named <- function(i, names) if (is.null(names)) "" else sprintf(' ("%s")', names[i])
  stop(sprintf("row %d%s, column %d%s of x holds %s, not a count (a whole number of at least 0)",
               row, named(row, input$row_names), column, named(column, input$col_names),
               value_text(value)), call. = FALSE)
}

value_text <- function(value) {
  if (is.na(value) && !is.nan(value)) "NA" else format(value, digits = 15)
}

# The result of the compiled core as a jkspecies data frame, its row names
# the titles (made unique where two data sets share one), with the call's one
# warning where data sets have warnings or failed (each data set's own texts
# are in its warnings column).
results <- function(out) {
  x <- data_frame(out$summary)
  if (nrow(x)) attr(x, "row.names") <- make.unique(x$title)
  attr(x, "orders") <- data_frame(out$orders)
  class(x) <- c("jkspecies", "data.frame")
  if (!is.null(out$warning)) warning(out$warning, call. = FALSE)
  x
}

data_frame <- function(columns) {
  structure(columns, class = "data.frame", row.names = c(NA_integer_, -length(columns[[1L]])))
}

# The text the program writes for each number (NA for NA): the shortest that
# reads back as the same double. For comparing results with the program's
# output exactly, which R's own reading of a number does not always allow.
shortest_text <- function(x) .Call(jk_shortest_text, as.double(x))
