# SPDX-License-Identifier: Apache-2.0
"""A thin driver that spreads one qorv-convert run over a Dask cluster in record-aligned slices."""
