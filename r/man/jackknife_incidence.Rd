\name{jackknife_incidence}
\alias{jackknife_incidence}
\title{Jackknife Estimates of Species Richness from Samples by Species}
\description{
  The jackknife estimate of \code{\link{jackknife}} for each group of
  samples (traps, quadrats, visits) of a table of the species present in
  them, counted as the \command{jkspecies} program counts a table read with
  \option{--input=incidence}.
}
\usage{
jackknife_incidence(x, group = NULL, samples = c("rows", "columns"),
                    alpha = NULL, level = 0.95,
                    coefficients = c("finite", "limit"))
}
\arguments{
  \item{x}{a matrix, a data frame or a sparse matrix of the \pkg{Matrix}
    package (a \code{dgCMatrix}, a \code{dgTMatrix}, or any that converts
    to one) with one row per sample and one column per species (or the
    reverse, with \code{samples = "columns"}). A species is present in a
    sample where its cell is above 0: cells are logical, 0 and 1, or counts,
    whole numbers of at least 0 (\pkg{bit64}'s \code{integer64} too). A
    data frame read with \code{read.csv(file, row.names = 1)} has the
    samples' names as its row names. A sparse matrix is read as its nonzero
    cells, never laid out densely. A \pkg{phyloseq} object, or its
    \code{otu_table}, is read as its \code{taxa_are_rows} says.}
  \item{group}{\code{NULL} for one data set of all the samples; or a vector
    with one value per sample; or the name of a column of \code{x} (a row,
    with \code{samples = "columns"}) that holds them, and is then no
    species; of a \pkg{phyloseq} object, a field of its
    \code{sample_data}.}
  \item{samples}{whether the samples are the rows of \code{x} or its columns.}
  \item{alpha, level}{the significance level of the tests between orders
    and the confidence level of the interval, as in \code{\link{jackknife}}.}
  \item{coefficients}{\code{"finite"}, the program's default, for the
    coefficients of each data set's \eqn{K} samples (as
    \code{\link{jackknife}} with \code{samples = K}); or \code{"limit"}
    for their large-sample limit, as the program's
    \option{--coefficients=limit}.}
}
\details{
  One data set per group value, in order of first appearance (a factor's in
  the order of its levels, those that occur), titled with the value (as
  \code{as.character} gives it; an \code{integer64}'s digits); without \code{group} the whole
  table is one data set, titled with the expression given for \code{x}. S is
  the number of species present in at least one of a data set's samples
  (\eqn{K} of them, the \code{samples} column), \eqn{f_i} the number
  present in exactly \eqn{i} of them, and \eqn{t} the number of orders:
  \eqn{K - 1} in the finite form, whose first order is
  \eqn{N_1 = S + f_1 (K - 1)/K}{N_1 = S + f_1 (K - 1) / K}, and \eqn{K} in
  the limit form, \eqn{N_1 = S + f_1}, at most 50 in both (a species found
  in more samples, or in all \eqn{K} in the finite form, counts in S only,
  which changes nothing). The \code{coefficients} column says which form.

  A cell that is \code{NA} or \code{NaN}, negative, fractional or
  infinite, a column of \code{x} that holds no numbers or logical values,
  or a \code{group} column that is not there, is an error naming the row
  and the column (the first such cell row by row). A long call stops at an
  interrupt (Ctrl-C, Esc) within some milliseconds.

  A table that looks wrong gets advice, as the program gives it, at the
  start of the call's one warning: a species column named as metadata
  (\code{year}, \code{site}, \code{depth} ...), a column of the same count
  above 1 in every row, a column of counts where the other species columns
  hold 0 and 1 alone (these: drop it from \code{x}), a last row named
  Total, Totals or Sum or the sum of the rows above it (delete it), and more
  samples than species where the species' names look like samples' names
  (\code{s1}, \code{s2}, ...) or four times as many samples and more than
  50 (give \code{samples = "columns"}; not for a phyloseq object, which says
  where its samples are). The counts are looked at over the first rows, up
  to 65,536 cells; the names over the whole table.

  Titles are trimmed of the blanks that end them, as the program trims them,
  but kept whole: the program cuts a title to 80 bytes, the package does not,
  so that each title stays the group value it stands for.
}
\value{
  A data frame of class \code{c("jkspecies", "data.frame")}, one row per data
  set, its row names the titles (made unique where two are the same), in the
  columns of the program's \option{--format=csv} output (see
  \code{\link{jackknife}}); \code{\link{orders}} gives the estimate of every
  order.
}
\seealso{\code{\link{jackknife}}, \code{\link{jackknife_abundance}}, \code{\link{orders}}.}
\examples{
# 18 pitfall traps at two sites, the site in a column of its own.
beetles <- read.csv(system.file("extdata", "beetles.csv", package = "jkspecies"),
                    row.names = 1, check.names = FALSE)
x <- jackknife_incidence(beetles, group = "site")
x
plot(x)

# The same table with the species as rows and the traps as columns.
traps <- as.matrix(beetles[names(beetles) != "site"])
jackknife_incidence(t(traps), group = beetles$site, samples = "columns")
}
\keyword{models}
