// A shell header.
