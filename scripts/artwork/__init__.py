"""Our generator of the plug-in artwork: drawing primitives, pictures and the PNG writer."""
