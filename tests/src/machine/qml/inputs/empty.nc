(comments only)
