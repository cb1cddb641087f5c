\name{jackknife_abundance}
\alias{jackknife_abundance}
\title{Jackknife Estimates of Species Richness from a Community Matrix}
\description{
  The jackknife estimate of \code{\link{jackknife}} for each site of a
  community matrix of the individuals counted per species, computed as the
  \command{jkspecies} program computes a table read with
  \option{--input=abundance}.
}
\usage{
jackknife_abundance(x, group = NULL, samples = c("rows", "columns"),
                    alpha = NULL, level = 0.95)
}
\arguments{
  \item{x}{a matrix, a data frame or a sparse matrix of the \pkg{Matrix}
    package (a \code{dgCMatrix}, a \code{dgTMatrix}, whose repeated cells
    are added, or any that converts to one) with one row per site and one
    column per species (or the reverse, with \code{samples = "columns"}),
    each cell the number of individuals: a whole number of at least 0. The
    row names are the sites' names; \code{read.csv(file, row.names = 1)}
    reads a table whose first column names the sites. A sparse matrix is
    read as its nonzero cells, never laid out densely; \pkg{bit64}'s
    \code{integer64} columns as the whole numbers they hold. A
    \pkg{phyloseq} object, or its \code{otu_table}, is read as its
    \code{taxa_are_rows} says, its sample names the sites.}
  \item{group}{\code{NULL} for one data set per site; or a vector with one
    value per site, or the name of a column of \code{x} that holds them (of
    a \pkg{phyloseq} object, a field of its \code{sample_data}), for one
    data set per group of sites, their counts added species by species, in
    order of first appearance (a factor's in the order of its levels).}
  \item{samples}{whether the sites are the rows of \code{x} or its columns
    (the program's \option{--transpose}).}
  \item{alpha, level}{the significance level of the tests between orders
    and the confidence level of the interval, as in \code{\link{jackknife}}.}
}
\details{
  Each data set is titled with its row name (or its group value, groups in
  order of first appearance). \eqn{f_i} is the number of species with
  exactly \eqn{i} individuals, S the number with at least one, and \eqn{t}
  the largest count, at most 50 (commoner species count in S only). The
  coefficients are their large-sample limit, as for the program's abundance
  tables: abundance data has no number of samples.

  A cell that is \code{NA} or \code{NaN}, negative, fractional or
  infinite, a column of \code{x} that holds no numbers or logical values,
  or a \code{group} column that is not there, is an error naming the row
  and the column (the first such cell row by row). A long call stops at an
  interrupt (Ctrl-C, Esc) within some milliseconds. Titles are
  trimmed as the program trims them but not cut to 80 bytes (see
  \code{\link{jackknife_incidence}}). A table that looks wrong (a species
  column named as metadata or of the same count above 1 in every row, a
  last row named or summed as a total) gets advice at the start of the
  call's one warning, as \code{\link{jackknife_incidence}} says.
}
\value{
  A data frame of class \code{c("jkspecies", "data.frame")}, one row per data
  set, its row names the titles (made unique where two are the same), in the
  columns of the program's \option{--format=csv} output (see
  \code{\link{jackknife}}); \code{\link{orders}} gives the estimate of every
  order.
}
\seealso{\code{\link{jackknife}}, \code{\link{jackknife_incidence}}, \code{\link{orders}}.}
\examples{
# Bird counts at three sites.
birds <- read.csv(system.file("extdata", "birds.csv", package = "jkspecies"),
                  row.names = 1, check.names = FALSE)
x <- jackknife_abundance(birds)
x
plot(x)
plot(x[2, ])

# The marshes pooled, the open water apart.
jackknife_abundance(birds, group = c("marsh", "marsh", "open water"))

# The same counts with the species as rows, and as a sparse matrix.
jackknife_abundance(t(birds), samples = "columns")
if (requireNamespace("Matrix", quietly = TRUE)) {
  jackknife_abundance(Matrix::Matrix(as.matrix(birds), sparse = TRUE))
}
}
\keyword{models}
